/*
 * Checks the view model behind the overview of all boards: which boards it lists and in what
 * order, the totals across them, and the fetch of members for cloud boards that have none. Boards
 * are put into the engine with upsertBoard() and saved orders into harness.settings, and the model
 * reads both each time it is asked. The fetch tests run against StatefulFakeService, whose
 * recorded requests show which boards were asked for. A board whose access is gone is removed with
 * a toast, while another failure is passed over in silence.
 */
#include "boards/EngineHarness.h"
#include "support/StatefulFakeService.h"

#include "model/UuidText.h"
#include "reports/BoardsOverviewViewModel.h"

#include <QJsonObject>
#include <QSignalSpy>

#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

// Local unless cloud is set. The difference decides which section a board is listed in and whether
// its members are fetched at all.
Board board(const QString& name, bool cloud = false)
{
    return EngineHarness::makeBoard(name, cloud);
}

QStringList names(const QList<Board>& boards)
{
    QStringList names;
    for (const Board& board : boards)
        names.append(board.name);
    return names;
}

Item itemIn(const Board& board, ItemStatus status)
{
    Item item = EngineHarness::makeItem(board.id, QStringLiteral("x"));
    item.status = status;
    return item;
}

} // namespace

// Lets QTest columns and QFETCH carry a saved layout, which travels through QVariant. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<SidebarEntryStorage>)

class BoardsOverviewViewModelTest : public QObject {
    Q_OBJECT

private:
    // Boards A, B, D on this computer; ids known, so rows can name them.
    Board a = board("A"), b = board("B"), d = board("D"), archived = board("Archived"), c = board("C", true);

private slots:
    void sectionOrder_data()
    {
        QTest::addColumn<QList<SidebarEntryStorage>>("layout");
        QTest::addColumn<QList<QUuid>>("legacy");
        QTest::addColumn<QStringList>("order");
        const auto entry = [](const Board& board) { return SidebarEntryStorage::board(board.id); };
        // A divider names no board. It is used below to show that it takes no place in the order,
        // yet makes a layout count as saved.
        const SidebarEntryStorage divider = SidebarEntryStorage::divider(SidebarDivider{});
        // The rules behind the rows: a layout that is not empty is used and the legacy order
        // ignored, even when the layout holds nothing but dividers. Boards named there come first,
        // each at its first mention, and the rest follow in the order they were passed in. So D,
        // A, D over A, B, D gives D, A, B.
        QTest::newRow("nothing saved") << QList<SidebarEntryStorage>{} << QList<QUuid>{} << QStringList{"A", "B", "D"};
        QTest::newRow("layout") << QList<SidebarEntryStorage>{entry(b), entry(d), entry(a)} << QList<QUuid>{}
                                << QStringList{"B", "D", "A"};
        QTest::newRow("layout naming one, after a divider")
            << QList<SidebarEntryStorage>{divider, entry(b)} << QList<QUuid>{} << QStringList{"B", "A", "D"};
        QTest::newRow("dividers alone win over the legacy order")
            << QList<SidebarEntryStorage>{divider, divider} << QList<QUuid>{d.id, a.id} << QStringList{"A", "B", "D"};
        QTest::newRow("legacy order") << QList<SidebarEntryStorage>{} << QList<QUuid>{d.id, a.id}
                                      << QStringList{"D", "A", "B"};
        QTest::newRow("unknown and other boards passed over")
            << QList<SidebarEntryStorage>{entry(archived), entry(c), entry(d)} << QList<QUuid>{}
            << QStringList{"D", "A", "B"};
        QTest::newRow("a board named twice is placed once")
            << QList<SidebarEntryStorage>{entry(d), entry(a), entry(d)} << QList<QUuid>{} << QStringList{"D", "A", "B"};
        QTest::newRow("legacy naming twice")
            << QList<SidebarEntryStorage>{} << QList<QUuid>{b.id, b.id, QUuid::createUuid()}
            << QStringList{"B", "A", "D"};
    }
    void sectionOrder()
    {
        QFETCH(QList<SidebarEntryStorage>, layout);
        QFETCH(QList<QUuid>, legacy);
        QFETCH(QStringList, order);
        // Only the boards a, b and d are passed in. The ids of archived and c can therefore turn
        // up in a layout without matching anything, and must not bring those boards back.
        QCOMPARE(names(BoardsOverviewViewModel::applySavedOrder({a, b, d}, layout, legacy)), order);
    }

    void showsActiveBoardsLocalFirstInSidebarOrder()
    {
        EngineHarness harness;
        // archived is a member of the test object, which Qt Test keeps for all slots, so this
        // change lasts beyond this test. sectionOrder() uses only the id and is not affected.
        archived.isActive = false;
        Board cloudFirst = board("Cloud 1", true), cloudSecond = board("Cloud 2", true);
        // Local and cloud boards are mixed on purpose. activeBoards() keeps this order and only
        // drops the archived board, while orderedBoards() has to sort the two kinds apart.
        for (const Board& each : {cloudFirst, a, archived, cloudSecond, b})
            harness.vm().upsertBoard(each);
        harness.settings->set(QList<SidebarEntryStorage>{SidebarEntryStorage::board(b.id), SidebarEntryStorage::board(archived.id),
                                                         SidebarEntryStorage::board(a.id)},
                              LocalStoreKeys::sidebarLayout(SidebarSection::local));
        // The cloud layout names a local board first: it still comes after every local board.
        harness.settings->set(QList<SidebarEntryStorage>{SidebarEntryStorage::board(a.id), SidebarEntryStorage::board(cloudSecond.id)},
                              LocalStoreKeys::sidebarLayout(SidebarSection::remote));
        BoardsOverviewViewModel model(harness.vm(), *harness.settings, harness.context());
        QCOMPARE(names(model.activeBoards()), (QStringList{"Cloud 1", "A", "Cloud 2", "B"}));
        // The local layout gives B, then passes over the archived board, then gives A. The cloud
        // layout passes over A, places Cloud 2, and Cloud 1 follows because it is not named.
        QCOMPARE(names(model.orderedBoards()), (QStringList{"B", "A", "Cloud 2", "Cloud 1"}));

        // Saved orders are read again every time.
        harness.settings->set(QList<SidebarEntryStorage>{}, LocalStoreKeys::sidebarLayout(SidebarSection::local));
        // With the local layout empty, the legacy order takes over: B is named and A follows, the
        // same result as before by another route. Clearing the legacy order as well leaves A
        // before B, the order in which they were added. The cloud layout stays in force
        // throughout.
        harness.settings->set(QList<QUuid>{b.id}, LocalStoreKeys::legacyBoardOrder(SidebarSection::local));
        QCOMPARE(names(model.orderedBoards()), (QStringList{"B", "A", "Cloud 2", "Cloud 1"}));
        harness.settings->set(QList<QUuid>{}, LocalStoreKeys::legacyBoardOrder(SidebarSection::local));
        QCOMPARE(names(model.orderedBoards()), (QStringList{"A", "B", "Cloud 2", "Cloud 1"}));
    }

    void totalsCountLiveItemsOfShownBoards()
    {
        EngineHarness harness;
        Board first = board("First"), second = board("Second", true), hidden = board("Hidden");
        first.items = {itemIn(first, ItemStatus::done), itemIn(first, ItemStatus::todo)};
        Item deleted = itemIn(second, ItemStatus::done);
        deleted.deletedAt = QDateTime::currentDateTimeUtc();
        Item archivedItem = itemIn(second, ItemStatus::inProgress);
        archivedItem.archivedAt = QDateTime::currentDateTimeUtc();
        second.items = {deleted, archivedItem};
        hidden.isActive = false;
        hidden.items = {itemIn(hidden, ItemStatus::todo)};
        for (const Board& each : {first, second, hidden})
            harness.vm().upsertBoard(each);
        BoardsOverviewViewModel model(harness.vm(), *harness.settings, harness.context());
        QCOMPARE(model.overallSummary(), (OverallBoardProgress{3, 1, 1, 1}));
    }

    void memberFetch()
    {
        StatefulFakeService service;
        const QUuid alice = service.addUser(QStringLiteral("alice@example.com"), QStringLiteral("token-a"));
        const QUuid bob = service.addUser(QStringLiteral("bob@example.com"), QStringLiteral("token-b"));
        const QUuid team = service.addBoard(QStringLiteral("Team"), alice);
        const QUuid revoked = service.addBoard(QStringLiteral("Revoked"), alice);
        const QUuid known = service.addBoard(QStringLiteral("Known"), alice);
        // Bob joins before Alice is removed, so the board still exists with a member and only
        // Alice's access is gone. The harness signs in with Alice's token.
        service.addMember(revoked, bob);
        service.removeMember(revoked, alice);
        EngineHarness harness(service.baseUrl(), QStringLiteral("token-a"));
        Board local = board("Local");
        Board withMembers = EngineHarness::makeBoard(QStringLiteral("Known"), true, known);
        // One blank user is enough: the fetch looks at whether the list is empty, not at who is in
        // it.
        withMembers.users = {BoardUser{}};
        for (const Board& each : {local, EngineHarness::makeBoard(QStringLiteral("Team"), true, team),
                                  EngineHarness::makeBoard(QStringLiteral("Revoked"), true, revoked), withMembers})
            harness.vm().upsertBoard(each);

        {
            BoardsOverviewViewModel model(harness.vm(), *harness.settings, harness.context());
            // The task starts running when it is called, so the fetching flag is already set
            // before anything waits on it. That makes it possible to start a second fetch in the
            // middle of the first and see it end without sending requests of its own.
            auto running = model.fetchMissingMembers();
            QVERIFY(model.isFetchingUsers());
            auto second = model.fetchMissingMembers(); // ends at once while one runs
            QVERIFY(second.isReady());
            // Runs the event loop until the fetch has finished. The requests and the toast can
            // only be checked after this.
            QCoro::waitFor(std::move(running));
            QVERIFY(!model.isFetchingUsers());
        }
        QStringList fetched;
        for (const RecordedRequest& request : service.http().requests())
            fetched.append(request.path);
        QCOMPARE(fetched.size(), 2); // Team and Revoked: not the local board, not the one with members
        QCOMPARE(fetched, (QStringList{QStringLiteral("/api/boards/") + uuidText(team), QStringLiteral("/api/boards/") + uuidText(revoked)}));
        // The refused board leaves the engine as well as the list, whereas Team gains its one
        // member, Alice.
        QVERIFY(!harness.vm().board(revoked).has_value());
        QCOMPARE(harness.toastText(), QStringLiteral("Access to \"Revoked\" was revoked. The board has been removed."));
        QCOMPARE(harness.vm().board(team)->users.size(), 1);

        // A new showing fetches again only what still has no members.
        service.http().clearRequests();
        // The new model shares the engine with the first one. Team now has members and Revoked is
        // gone, so nothing is left to ask for.
        BoardsOverviewViewModel reopened(harness.vm(), *harness.settings, harness.context());
        QCoro::waitFor(reopened.fetchMissingMembers());
        QCOMPARE(service.http().requests().size(), 0);
    }

    void memberFetchPassesOverOtherFailures()
    {
        StatefulFakeService service;
        const QUuid alice = service.addUser(QStringLiteral("alice@example.com"), QStringLiteral("token-a"));
        const QUuid first = service.addBoard(QStringLiteral("First"), alice);
        const QUuid second = service.addBoard(QStringLiteral("Second"), alice);
        EngineHarness harness(service.baseUrl(), QStringLiteral("token-a"));
        harness.vm().upsertBoard(EngineHarness::makeBoard(QStringLiteral("First"), true, first));
        harness.vm().upsertBoard(EngineHarness::makeBoard(QStringLiteral("Second"), true, second));
        // The failure is set on the first of the two boards, so the member of the second shows
        // that the fetch went on after it. Unlike lost access, a server error leaves the board in
        // place with no members and shows no toast.
        service.http().script("GET", QStringLiteral("/api/boards/") + uuidText(first),
                              ScriptedResponse::json(500, QJsonObject{{"code", "SERVER_ERROR"}, {"message", "Down."}}));
        BoardsOverviewViewModel model(harness.vm(), *harness.settings, harness.context());
        QCoro::waitFor(model.fetchMissingMembers());
        QVERIFY(harness.vm().board(first).has_value());
        QVERIFY(harness.vm().board(first)->users.isEmpty());
        QCOMPARE(harness.vm().board(second)->users.size(), 1);
        QVERIFY(harness.toastText().isEmpty());
    }

    void followsTheEngine()
    {
        EngineHarness harness;
        BoardsOverviewViewModel model(harness.vm(), *harness.settings, harness.context());
        QSignalSpy changed(&model, &BoardsOverviewViewModel::changed);
        harness.vm().upsertBoard(board("New"));
        // Asks for at least one signal, not exactly one, as a single change in the engine may be
        // announced more than once.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(names(model.orderedBoards()), QStringList{"New"});
    }
};

// Runs with a QCoreApplication, as nothing here creates a widget. The event loop it provides is
// still needed for the member fetch.
QTEST_GUILESS_MAIN(BoardsOverviewViewModelTest)
#include "BoardsOverviewViewModelTest.moc"
