#include "support/ItemChangeWorld.h"
#include "support/RefusedWrites.h"
#include "support/RefusingVfs.h"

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

// Makes the service answer the move's one carrying request as `answer`
// says, decided as the request arrives; false when it never arrived.
class AnswerScript {
public:
    AnswerScript(ItemChangeWorld& world, ItemChange change, MoveAnswer answer)
        : m_carrying(carryingRequests(change, world.ids).constFirst())
    {
        m_connection = QObject::connect(
            &world.service.http(), &FakeService::requestReceived, &world.service, [&world, answer, this](const RecordedRequest& request) {
                if (m_met || !m_carrying.matches(request))
                    return;
                m_met = true;
                switch (answer) {
                case MoveAnswer::ok: break;
                case MoveAnswer::accessLost: world.service.removeMember(m_carrying.boardId, world.ids.alice); break;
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
    }
    ~AnswerScript() { QObject::disconnect(m_connection); }
    AnswerScript(const AnswerScript&) = delete;
    AnswerScript& operator=(const AnswerScript&) = delete;

    bool met() const { return m_met; }
    QUuid named() const { return m_carrying.boardId; } // the board the request names

private:
    CarryingRequest m_carrying;
    QMetaObject::Connection m_connection;
    bool m_met = false;
};

// The writes a move makes when the service answers as given, counted by a
// run that refuses none.
int countMoveWrites(ItemChange change, MoveAnswer answer)
{
    ItemChangeWorld world;
    if (!world.build())
        qFatal("The world of the item changes could not be built");
    const AnswerScript script(world, change, answer);
    RefusedWrites writes(world.context());
    world.make(change);
    return writes.writes();
}

// The move, once the boards have synced: on exactly one board the user can
// see, and it said an error exactly when it is not on its target. Empty when so.
QString judgeMove(ItemChangeWorld& world, ItemChange change, const ChangeAnswer& said, const QSet<QUuid>& lost)
{
    const ChangeVerdict verdict
        = judgeItemChange(change, ItemSurvey::take(world.service, world.vm(), world.context(), world.ids, lost), false);
    if (!verdict.problem.isEmpty())
        return verdict.problem + QStringLiteral("\nthe move said: ") + said.moved->message;
    if (said.moved->isError != !verdict.made)
        return QStringLiteral("the move said \"%1\"%2, and the item is %3 its target")
            .arg(said.moved->message, said.moved->isError ? QStringLiteral(" as an error") : QString(),
                 verdict.made ? QStringLiteral("on") : QStringLiteral("not on"));
    if (!world.vm().syncingBoards().isEmpty())
        return QStringLiteral("a sync is still running after the recovery");
    return {};
}

const QList<ItemChange> moves{ItemChange::moveTeamToNotes, ItemChange::moveNotesToTeam, ItemChange::moveTeamToOther};
const QList<MoveAnswer> answers{MoveAnswer::ok,          MoveAnswer::accessLost, MoveAnswer::notFound,
                                MoveAnswer::serverError, MoveAnswer::answerLost, MoveAnswer::noAnswer};

} // namespace

Q_DECLARE_METATYPE(MoveAnswer)
Q_DECLARE_METATYPE(RefusedWrites::Refusal)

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
        for (const ItemChange change : moves) {
            for (const MoveAnswer answer : answers)
                QTest::addRow("%s, %s", qPrintable(changeName(change)), answerName(answer)) << change << answer;
        }
    }

    void moveEndsOnOneBoard()
    {
        QFETCH(ItemChange, change);
        QFETCH(MoveAnswer, answer);
        ItemChangeWorld world;
        QVERIFY(world.build());
        const AnswerScript script(world, change, answer);

        const ChangeAnswer said = world.make(change);
        QVERIFY2(script.met(), "the move never sent its request");
        QVERIFY(said.moved);
        recoverBoards(world.vm(), world.context());

        // A board the user lost counts on the service no more.
        const QSet<QUuid> lost = answer == MoveAnswer::accessLost ? QSet<QUuid>{script.named()} : QSet<QUuid>{};
        const QString problem = judgeMove(world, change, said, lost);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The same, with one of the move's writes refused as a full disk
    // refuses it: alone, or with the disk full from then on until the
    // recovery.
    void moveEndsOnOneBoardWhateverTheStoreRefuses_data()
    {
        RefusedWrites::install(); // the store writer's connection counts too
        QTest::addColumn<ItemChange>("change");
        QTest::addColumn<MoveAnswer>("answer");
        QTest::addColumn<RefusedWrites::Refusal>("refusal");
        QTest::addColumn<int>("write");
        for (const ItemChange change : moves) {
            for (const MoveAnswer answer : answers) {
                const int writes = countMoveWrites(change, answer);
                for (int write = 1; write <= writes; ++write) {
                    for (const auto refusal : {RefusedWrites::Refusal::alone, RefusedWrites::Refusal::fromThereOn}) {
                        QTest::addRow("%s, %s, write %d %s", qPrintable(changeName(change)), answerName(answer), write,
                                      refusal == RefusedWrites::Refusal::alone ? "refused" : "on a full disk")
                            << change << answer << refusal << write;
                    }
                }
            }
        }
    }

    void moveEndsOnOneBoardWhateverTheStoreRefuses()
    {
        QFETCH(ItemChange, change);
        QFETCH(MoveAnswer, answer);
        QFETCH(RefusedWrites::Refusal, refusal);
        QFETCH(int, write);
        const RefusingVfs::Allowing allowing;
        ItemChangeWorld world;
        QVERIFY(world.build());
        const AnswerScript script(world, change, answer);
        ChangeAnswer said;
        {
            RefusedWrites writes(world.context());
            writes.refuse(write, refusal);
            said = world.make(change);
            writes.allow();
        }
        QVERIFY(said.moved);
        recoverBoards(world.vm(), world.context());

        const QSet<QUuid> lost
            = answer == MoveAnswer::accessLost && script.met() ? QSet<QUuid>{script.named()} : QSet<QUuid>{};
        const QString problem = judgeMove(world, change, said, lost);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(ItemMoveAnswerTest)
#include "ItemMoveAnswerTest.moc"
