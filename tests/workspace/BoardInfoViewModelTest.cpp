/*
 * Runs the description's view model against a real BoardViewModel whose requests fail, and follows
 * loading, editing and saving. World prepares the engine with a stored, selected board and records
 * the toasts; each test then builds its own view model on top. Cloud loads end asynchronously, so
 * those tests wait for isLoading() to drop before judging the outcome.
 */
#include "workspace/BoardInfoViewModel.h"

#include "boards/EngineHarness.h"
#include "model/BoardRole.h"

#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

// An engine whose service is unreachable, with one board selected.
struct World {
    EngineHarness harness;
    QList<QPair<QString, int>> shownToasts;
    // Stands in for the toast timer: it notes the message and its duration and drops the callback,
    // so nothing passed to it ever runs. The list is declared before the manager because this
    // lambda writes to it.
    ToastManager toasts{[this](int milliseconds, std::function<void()>) {
        if (toasts.toast())
            shownToasts.append({toasts.toast()->message, milliseconds});
    }};
    // Declared after the toast manager, to which it is given a pointer, so that it is destroyed
    // first.
    std::unique_ptr<BoardViewModel> engine;
    Board board;

    World(bool cloud, std::optional<QString> info)
    {
        BoardViewModel::Dependencies deps = harness.dependencies();
        deps.toastManager = &toasts;
        engine = std::make_unique<BoardViewModel>(deps);
        board = EngineHarness::makeBoard(QStringLiteral("Home"), cloud);
        board.info = info;
        // The order matters: the board must be stored before loadBoards() can find it, and loaded
        // before board() can return it for selection.
        harness.context().insert(LocalBoard::fromBoard(board));
        engine->loadBoards(harness.context(), cloud);
        engine->setSelectedBoard(*engine->board(board.id));
    }
};

} // namespace

class BoardInfoViewModelTest : public QObject {
    Q_OBJECT

private slots:
    // A local board: no load, always the owner; an empty save stores empty text.
    void localBoard()
    {
        World world(false, QStringLiteral("Weekly review on Fridays"));
        BoardInfoViewModel info(*world.engine, world.harness.context());
        info.setShown(true);
        QVERIFY(info.isOwner());
        QVERIFY(!info.isLoading());
        QCOMPARE(info.text(), QStringLiteral("Weekly review on Fridays"));

        info.beginEditing();
        QVERIFY(info.isEditing());
        info.cancelEditing();
        QVERIFY(!info.isEditing());

        info.beginEditing();
        info.save(QString());
        QVERIFY(!info.isEditing());
        QVERIFY(info.isDescriptionEmpty());
        // The saved value is an optional that holds an empty text, not an absent one.
        QCOMPARE(world.engine->selectedBoard().info, std::optional<QString>(QString()));
    }

    // A failed load shows the error for 4 s and keeps the description; a
    // failed save keeps what was typed.
    void cloudBoardFailures()
    {
        // Only white space: it counts as empty for isDescriptionEmpty(), yet text() must return it
        // unchanged after the failed load.
        World world(true, QStringLiteral("  \n "));
        BoardInfoViewModel info(*world.engine, world.harness.context());
        User me;
        me.id = QUuid::createUuid();
        info.setCurrentUser(me);
        info.setShown(true);
        QVERIFY(info.isLoading());
        QVERIFY(info.isDescriptionEmpty());
        // Nobody listed as owner: no editing.
        QVERIFY(!info.isOwner());
        // The ten seconds are only an upper limit; the wait ends as soon as the load has failed.
        QTRY_VERIFY_WITH_TIMEOUT(!info.isLoading(), 10000);
        QCOMPARE(world.shownToasts.size(), 1);
        QCOMPARE(world.shownToasts.first().second, 4000);
        QCOMPARE(info.text(), QStringLiteral("  \n "));

        info.save(QStringLiteral("Typed while offline"));
        QCOMPARE(info.text(), QStringLiteral("Typed while offline"));
        // Keeps the event loop running for a while so that a failing save can report back; the
        // typed text must not be rolled back then.
        QTest::qWait(200);
        QCOMPARE(info.text(), QStringLiteral("Typed while offline"));
    }

    // A load that ends after another board was selected changes nothing there.
    void lateLoadIsDropped()
    {
        World world(true, QStringLiteral("first"));
        const Board other = world.harness.storeBoard(QStringLiteral("Other"), false);
        // The engine filled its list in World's constructor, before this board was stored, so it
        // has to load again to know it.
        world.engine->loadBoards(world.harness.context(), true);
        BoardInfoViewModel info(*world.engine, world.harness.context());
        info.setShown(true);
        QVERIFY(info.isLoading());
        // Switches while the load for the first board is still under way. From here on text()
        // belongs to the other board, which has no description.
        world.engine->setSelectedBoard(*world.engine->board(other.id));
        QCOMPARE(info.text(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!info.isLoading(), 10000);
        QCOMPARE(info.text(), QString());
        // Even the error toast is dropped, since it would concern a board no longer on display.
        QVERIFY(world.shownToasts.isEmpty());
    }
};

QTEST_MAIN(BoardInfoViewModelTest)
#include "BoardInfoViewModelTest.moc"
