/*
 * Checks how a notification's title is put together from its type, its actor, the board's name and
 * whether it has a board id. Each data row lists the expected runs in order, and the whole list
 * must match, so text, spacing and flags are all compared. Names and "you" are runs of their own,
 * apart from the words between them.
 */
#include "feed/NotificationTitle.h"

#include <QTest>

using namespace pellor;

// Needed for Runs to travel through a QTest data column.
Q_DECLARE_METATYPE(pellor::NotificationTitle::Run)

using Runs = QList<NotificationTitle::Run>;

namespace {

// Builds a run with its flag off, used below for names, boards and "you".
NotificationTitle::Run p(const QString& text)
{
    return {text, false};
}

// Builds a run with its flag on, used for the connecting words. The spaces around names belong to
// these runs, so joining the texts gives a readable sentence.
NotificationTitle::Run s(const QString& text)
{
    return {text, true};
}

} // namespace

class NotificationTitleTest : public QObject {
    Q_OBJECT

private slots:
    void compose_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("hasBoardId");
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("board");
        QTest::addColumn<Runs>("runs");
        // A null string marks an absent name. It differs from a blank one, which is passed on and
        // must be treated as absent by compose().
        const QString none;
        QTest::newRow("assigned, actor, board")
            << "ItemAssigned" << true << "Ann" << "Ops"
            << Runs{p("Ann"), s(" assigned a new item to "), p("you"), s(" on "), p("Ops")};
        QTest::newRow("assigned, actor") << "ItemAssigned" << true << "Ann" << none
                                         << Runs{p("Ann"), s(" assigned a new item to "), p("you")};
        QTest::newRow("assigned, board") << "ItemAssigned" << true << none << "Ops"
                                         << Runs{s("New item assigned to "), p("you"), s(" on "), p("Ops")};
        // An assigned title doesn't depend on the board id, only on the names at hand.
        QTest::newRow("assigned, nothing, no board id")
            << "ItemAssigned" << false << none << none << Runs{s("New item assigned to "), p("you")};
        QTest::newRow("blank actor counts as none") << "ItemAssigned" << false << "  \n" << none
                                                    << Runs{s("New item assigned to "), p("you")};
        // The actor's name is trimmed: " Ann " becomes "Ann", so no double space appears before "
        // joined ".
        QTest::newRow("joined, actor, board") << "BoardMemberJoined" << true << " Ann " << "Ops"
                                              << Runs{p("Ann"), s(" joined "), p("Ops")};
        QTest::newRow("joined, actor") << "BoardMemberJoined" << true << "Ann" << none
                                       << Runs{p("Ann"), s(" joined this board")};
        QTest::newRow("joined, board") << "BoardMemberJoined" << true << none << "Ops"
                                       << Runs{s("New member joined "), p("Ops")};
        QTest::newRow("joined, nothing") << "BoardMemberJoined" << true << none << none << Runs{s("New board member")};
        // Without a board id the actor is dropped as well, and the title is the same as with no
        // names.
        QTest::newRow("joined without board id") << "BoardMemberJoined" << false << "Ann" << none
                                                 << Runs{s("New board member")};
        // An unknown type gets the general title even when both names are known.
        QTest::newRow("other type") << "SomethingNew" << true << "Ann" << "Ops" << Runs{s("Notification")};
    }

    void compose()
    {
        QFETCH(QString, type);
        QFETCH(bool, hasBoardId);
        QFETCH(QString, actor);
        QFETCH(QString, board);
        QFETCH(Runs, runs);
        NotificationItem item;
        item.id = QUuid::createUuid();
        // Built from text, so a type this program doesn't know can be tested too.
        item.type = NotificationType::fromText(type);
        if (hasBoardId)
            item.boardId = QUuid::createUuid();
        if (!actor.isNull())
            item.actorDisplayName = actor;
        // Turns the null marker back into an empty optional, as was done for the actor above.
        const std::optional<QString> boardName = board.isNull() ? std::nullopt : std::optional<QString>(board);
        QCOMPARE(NotificationTitle::compose(item, boardName), runs);
    }
};

QTEST_GUILESS_MAIN(NotificationTitleTest)
#include "NotificationTitleTest.moc"
