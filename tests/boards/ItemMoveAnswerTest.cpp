#include "support/ItemChangeWorld.h"

#include <QJsonObject>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

// What the service does with the one request that carries a move.
enum class MoveAnswer {
    ok,
    accessLost,  // 403: the user is no longer a member of the board the request names
    notFound,    // 404, not applied
    serverError, // 500, not applied
    answerLost,  // applied, and no answer the client can read
    noAnswer,    // not applied, and no answer the client can read
};

const char* answerName(MoveAnswer answer)
{
    switch (answer) {
    case MoveAnswer::ok: return "answered";
    case MoveAnswer::accessLost: return "access lost";
    case MoveAnswer::notFound: return "not found";
    case MoveAnswer::serverError: return "server error";
    case MoveAnswer::answerLost: return "applied, answer lost";
    case MoveAnswer::noAnswer: return "not applied, no answer";
    }
    return "";
}

ScriptedResponse serviceError(int status, const QString& code, const QString& message)
{
    return ScriptedResponse::json(status, QJsonObject{{QStringLiteral("status"), status},
                                                      {QStringLiteral("code"), code},
                                                      {QStringLiteral("message"), message}});
}

} // namespace

Q_DECLARE_METATYPE(MoveAnswer)

// A move between boards, whatever the service does with the request that
// carries it. Once the boards have synced the item is on exactly one board
// the user can see, the service and the store agreeing, and the move said
// an error exactly when the item is not on its target.
class ItemMoveAnswerTest : public QObject {
    Q_OBJECT

private slots:
    void moveEndsOnOneBoard_data()
    {
        QTest::addColumn<ItemChange>("change");
        QTest::addColumn<MoveAnswer>("answer");
        for (const ItemChange change : {ItemChange::moveTeamToNotes, ItemChange::moveNotesToTeam, ItemChange::moveTeamToOther}) {
            for (const MoveAnswer answer : {MoveAnswer::ok, MoveAnswer::accessLost, MoveAnswer::notFound,
                                            MoveAnswer::serverError, MoveAnswer::answerLost, MoveAnswer::noAnswer})
                QTest::addRow("%s, %s", qPrintable(changeName(change)), answerName(answer)) << change << answer;
        }
    }

    void moveEndsOnOneBoard()
    {
        QFETCH(ItemChange, change);
        QFETCH(MoveAnswer, answer);
        ItemChangeWorld world;
        QVERIFY(world.build());
        const CarryingRequest carrying = carryingRequests(change, world.ids).constFirst();
        const QUuid named = carrying.boardId; // the board the request names
        bool met = false;
        const QMetaObject::Connection answering = QObject::connect(
            &world.service.http(), &FakeService::requestReceived, &world.service, [&](const RecordedRequest& request) {
                if (met || !carrying.matches(request))
                    return;
                met = true;
                // Decided before the service answers (or applies) it.
                switch (answer) {
                case MoveAnswer::ok: break;
                case MoveAnswer::accessLost: world.service.removeMember(named, world.ids.alice); break;
                case MoveAnswer::notFound:
                    world.service.failNext(request.method, request.path,
                                           serviceError(404, QStringLiteral("ITEM_NOT_FOUND"), QStringLiteral("Item not found.")));
                    break;
                case MoveAnswer::serverError:
                    world.service.failNext(request.method, request.path,
                                           serviceError(500, QStringLiteral("SERVER_ERROR"), QStringLiteral("Server exploded")));
                    break;
                case MoveAnswer::answerLost: world.service.loseNextAnswer(request.method, request.path); break;
                case MoveAnswer::noAnswer: world.service.stallNext(request.method, request.path); break;
                }
            });

        const ChangeAnswer said = world.make(change);
        QObject::disconnect(answering);
        QVERIFY2(met, "the move never sent its request");
        QVERIFY(said.moved);
        recoverBoards(world.vm(), world.context());

        // A board the user lost counts on the service no more.
        const QSet<QUuid> lost = answer == MoveAnswer::accessLost ? QSet<QUuid>{named} : QSet<QUuid>{};
        const ChangeVerdict verdict
            = judgeItemChange(change, ItemSurvey::take(world.service, world.vm(), world.context(), world.ids, lost), false);
        QVERIFY2(verdict.problem.isEmpty(), qPrintable(verdict.problem + QStringLiteral("\nthe move said: ") + said.moved->message));
        QVERIFY2(said.moved->isError == !verdict.made,
                 qPrintable(QStringLiteral("the move said \"%1\"%2, and the item is %3 its target")
                                .arg(said.moved->message, said.moved->isError ? QStringLiteral(" as an error") : QString(),
                                     verdict.made ? QStringLiteral("on") : QStringLiteral("not on"))));
        QVERIFY2(world.vm().syncingBoards().isEmpty(), "a sync is still running after the recovery");
    }
};

QTEST_GUILESS_MAIN(ItemMoveAnswerTest)
#include "ItemMoveAnswerTest.moc"
