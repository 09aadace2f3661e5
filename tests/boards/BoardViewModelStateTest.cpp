/*
 * Drives a BoardViewModel through its public calls and checks what it then reports and, where a
 * choice must outlive the engine, what the harness's settings and checkpoints hold. A slot ending
 * in _data fills a table, and QTest runs the slot of the same name once per row of it. Each test
 * body builds its own EngineHarness, so nothing carries over between tests or rows. Tests of saved
 * state restart the engine or seed the stores first, and take the view model from the harness
 * afterwards.
 */
#include "EngineHarness.h"
#include "support/WaitUntil.h"

#include <QSignalSpy>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

// The engine's own state: upsert, lookup, selection repair, highlights, quick
// capture, refresh indicators. No service is involved.
class BoardViewModelStateTest : public QObject {
    Q_OBJECT

private:
    // "A+,B-": boards A (active) and B (archived), added in that order.
    static QList<Board> boardsFrom(const QString& layout)
    {
        QList<Board> boards;
        // The last character is the flag and the rest is the name. An entry without a flag would
        // lose a letter: "AB" becomes an archived board named "A". Empty entries are skipped.
        for (const QString& entry : layout.split(u',', Qt::SkipEmptyParts)) {
            Board board = EngineHarness::makeBoard(entry.chopped(1), false);
            board.isActive = entry.endsWith(u'+');
            boards.append(board);
        }
        return boards;
    }

    // Gives a copy of the first board with that name, as the test built it, not as the engine
    // holds it now. Callers dereference the result unchecked, so a name used in a row must also
    // occur in its layout.
    static std::optional<Board> named(const QList<Board>& boards, const QString& name)
    {
        for (const Board& board : boards) {
            if (board.name == name)
                return board;
        }
        return std::nullopt;
    }

private slots:
    void selectionRepair_data()
    {
        // The "removed" column lists names separated by commas; they are deleted in that order,
        // and "expected" is the selection after the last deletion.
        QTest::addColumn<QString>("boards");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("listed selection stays") << "A+,B+,C+" << "B" << "C" << "B";
        // Without C the list is A-, B+. A comes first but is archived, so the active B is chosen.
        QTest::newRow("removed selection: first active") << "A-,B+,C+" << "C" << "C" << "B";
        QTest::newRow("no active left: first archived") << "A-,B+,C-" << "B" << "B" << "A";
        QTest::newRow("last board removed: stays selected") << "A+" << "A" << "A" << "A";
        // Deleting A leaves only the archived B, which becomes the selection. Deleting B then
        // leaves nothing to move to, so B stays selected.
        QTest::newRow("all removed: the last one stays selected") << "A+,B-" << "A" << "A,B" << "B";
    }

    void selectionRepair()
    {
        QFETCH(QString, boards);
        QFETCH(QString, selected);
        QFETCH(QString, removed);
        QFETCH(QString, expected);

        EngineHarness harness;
        BoardViewModel& vm = harness.vm();
        const QList<Board> all = boardsFrom(boards);
        for (const Board& board : all)
            vm.upsertBoard(board);
        QCOMPARE(vm.selectedBoard().id, vm.boards().first().id); // the first listed board replaced the placeholder
        // Comes after the upserts because the first of them already moved the selection. The stars
        // rely on each row naming a board from its own layout.
        vm.setSelectedBoard(*named(all, selected));

        // Each deletion is waited for before the next starts, so a row with two removals checks
        // two repairs in a row, the second starting from the result of the first.
        for (const QString& name : removed.split(u','))
            QCoro::waitFor(vm.deleteBoard(*named(all, name), harness.context()));

        QCOMPARE(vm.selectedBoard().name, expected);
        for (const Board& board : vm.displayedBoards())
            QVERIFY(board.isActive);
        for (const Board& board : vm.archivedBoards())
            QVERIFY(!board.isActive);
        // With the two loops above this shows a clean split: a board's flag puts it in one list
        // only, and the sum shows that none was dropped from both.
        QCOMPARE(vm.displayedBoards().size() + vm.archivedBoards().size(), vm.boards().size());
    }

    void upsertReplacesInPlaceAndAppendsNew()
    {
        EngineHarness harness;
        BoardViewModel& vm = harness.vm();
        const QList<Board> all = boardsFrom(QStringLiteral("A+,B+,C+"));
        for (const Board& board : all)
            vm.upsertBoard(board);

        // The copy keeps B's id and changes only the name, so the upsert has to match by id to
        // replace B instead of appending a fourth board.
        Board renamed = all.at(1);
        renamed.name = QStringLiteral("B2");
        vm.upsertBoard(renamed, 42);
        Board fresh = EngineHarness::makeBoard(QStringLiteral("D"), false);
        vm.upsertBoard(fresh);

        QStringList names;
        for (const Board& board : vm.boards())
            names.append(board.name);
        // The order matters as much as the names: B2 keeps B's place in the middle, and D, whose
        // id is new, goes to the end.
        QCOMPARE(names, (QStringList{"A", "B2", "C", "D"}));
        QCOMPARE(vm.boards().at(1).revision, 42);
    }

    void writesOfTheSelectionReachTheList()
    {
        EngineHarness harness;
        BoardViewModel& vm = harness.vm();
        vm.upsertBoard(EngineHarness::makeBoard(QStringLiteral("A"), false));
        // A was the first board upserted and so is the selection. The edit is made on a copy,
        // which means nothing reaches the lists until setSelectedBoard is called with it.
        Board edited = vm.selectedBoard();
        edited.info = QStringLiteral("notes");
        vm.setSelectedBoard(edited);
        QCOMPARE(vm.boards().first().info, std::optional<QString>(QStringLiteral("notes")));
        QCOMPARE(vm.displayedBoards().first().info, std::optional<QString>(QStringLiteral("notes")));
    }

    void lookupFallsBackToTheSelection()
    {
        EngineHarness harness;
        BoardViewModel& vm = harness.vm();
        const Board placeholder = vm.selectedBoard();
        QCOMPARE(placeholder.name, QStringLiteral("Placeholder"));
        QVERIFY(vm.boards().isEmpty());
        // The placeholder is selected but not listed, so only the selection can supply it. The
        // random id on the next line shows that the fallback still compares ids and does not hand
        // out the selection for just any id.
        QVERIFY(vm.board(placeholder.id).has_value());
        QVERIFY(!vm.board(QUuid::createUuid()).has_value());
    }

    void revisionCheck_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<qint64>("stored");   // -1: none stored
        QTest::addColumn<qint64>("revision"); // -1: none given
        QTest::addColumn<bool>("wasHighlighted");
        QTest::addColumn<qint64>("checkpointAfter"); // -1: none
        QTest::addColumn<bool>("highlighted");
        // 8 is 7 + 1, so no change was missed: the checkpoint moves to 8 and the highlight goes.
        QTest::newRow("one ahead is stored") << true << 7LL << 8LL << true << 8LL << false;
        QTest::newRow("first revision is stored") << true << -1LL << 1LL << false << 1LL << false;
        // 9 after 7 means 8 was never seen. The checkpoint must stay at 7, since moving it would
        // hide the gap, and the board is highlighted for a refresh.
        QTest::newRow("gap highlights") << true << 7LL << 9LL << false << 7LL << true;
        // 3 is below the stored 7, so there is nothing new to fetch: the highlight goes, but the
        // checkpoint never moves backwards.
        QTest::newRow("behind is in step") << true << 7LL << 3LL << true << 7LL << false;
        QTest::newRow("no revision keeps the highlight") << true << 7LL << -1LL << true << 7LL << true;
        // 30 after 7 would be a gap on a cloud board. On a local one it neither highlights nor
        // touches the checkpoint, and an old highlight is removed.
        QTest::newRow("local board clears") << false << 7LL << 30LL << true << 7LL << false;
    }

    void revisionCheck()
    {
        QFETCH(bool, cloud);
        QFETCH(qint64, stored);
        QFETCH(qint64, revision);
        QFETCH(bool, wasHighlighted);
        QFETCH(qint64, checkpointAfter);
        QFETCH(bool, highlighted);

        EngineHarness harness;
        const Board board = harness.storeBoard(QStringLiteral("A"), cloud);
        // The checkpoint and the highlight are written before the engine loads its boards, so it
        // meets them as state left by an earlier run. The check of shouldHighlightRefresh before
        // the upsert proves that the saved highlight was picked up.
        if (stored >= 0)
            harness.revisions->storeCheckpoint(board.id, stored);
        if (wasHighlighted)
            harness.settings->set(QSet<QUuid>{board.id}, LocalStoreKeys::highlightedBoards());
        BoardViewModel& vm = harness.vm();
        QVERIFY(vm.loadBoards(harness.context(), true));
        QCOMPARE(vm.selectedBoard().id, board.id);
        QCOMPARE(vm.shouldHighlightRefresh(), wasHighlighted);

        // The board goes back in unchanged, so whatever differs afterwards comes from the revision
        // alone. The table's -1 becomes an absent revision here, not a number to compare.
        vm.upsertBoard(vm.selectedBoard(), revision >= 0 ? std::optional<qint64>(revision) : std::nullopt);

        QCOMPARE(harness.checkpoint(board.id).value_or(-1), checkpointAfter);
        // The set, the flag for the selected board and the saved setting have to agree; a
        // highlight cleared only in memory would return with the next start.
        QCOMPARE(vm.highlightedBoards().contains(board.id), highlighted);
        QCOMPARE(vm.shouldHighlightRefresh(), highlighted);
        QCOMPARE(harness.settings->value(LocalStoreKeys::highlightedBoards()).contains(board.id), highlighted);
    }

    void quickCaptureChoice()
    {
        EngineHarness harness;
        BoardViewModel& vm = harness.vm();
        const QList<Board> all = boardsFrom(QStringLiteral("A+,B+"));
        for (const Board& board : all)
            vm.upsertBoard(board);

        QSignalSpy changes(&vm, &BoardViewModel::quickCaptureBoardIdChanged);
        vm.setQuickCaptureBoard(all.at(1));
        vm.setQuickCaptureBoard(all.at(1)); // the same choice writes nothing
        QCOMPARE(changes.size(), 1);
        QVERIFY(vm.isQuickCaptureBoard(all.at(1).id));
        QCOMPARE(vm.quickCaptureBoard()->name, QStringLiteral("B"));
        QCOMPARE(harness.settings->value(LocalStoreKeys::quickCaptureBoardId()), std::optional<QUuid>(all.at(1).id));

        // A restarted engine reads the choice back, and keeps it while B is
        // not listed yet: the board is still loading, not gone.
        harness.restartEngine();
        QCOMPARE(harness.vm().quickCaptureBoardId(), std::optional<QUuid>(all.at(1).id));
        BoardViewModel& again = harness.vm();
        // Only A is listed now. The saved id must survive this, while quickCaptureBoard(), which
        // needs the board itself, has nothing to give.
        again.upsertBoard(all.at(0));
        QCOMPARE(again.quickCaptureBoardId(), std::optional<QUuid>(all.at(1).id));
        QVERIFY(!again.quickCaptureBoard().has_value());
        QCOMPARE(harness.settings->value(LocalStoreKeys::quickCaptureBoardId()), std::optional<QUuid>(all.at(1).id));
    }

    // The choice goes only with its board: when the board leaves this
    // computer, not when a list leaves it out for a while.
    void quickCaptureChoiceGoesWithItsBoard_data()
    {
        QTest::addColumn<bool>("cloud");
        // These texts pick the branch in the test below. Its last branch takes whatever matches no
        // other, so a misspelt event would run as "gone from the store".
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("kept");
        QTest::newRow("cloud board, signed-out load") << true << "load signed out" << true;
        QTest::newRow("cloud board, signed-in load") << true << "load signed in" << true;
        QTest::newRow("cloud board, sign-out clean-up") << true << "sign-out" << false;
        QTest::newRow("local board, sign-out clean-up") << false << "sign-out" << true;
        QTest::newRow("local board deleted") << false << "delete" << false;
        QTest::newRow("board gone from the store") << false << "gone from the store" << false;
    }

    void quickCaptureChoiceGoesWithItsBoard()
    {
        QFETCH(bool, cloud);
        QFETCH(QString, event);
        QFETCH(bool, kept);
        EngineHarness harness;
        harness.storeBoard(QStringLiteral("Other"), false);
        const Board chosen = harness.storeBoard(QStringLiteral("Chosen"), cloud);
        QVERIFY(harness.vm().loadBoards(harness.context(), true));
        harness.vm().setQuickCaptureBoard(harness.vm().board(chosen.id));

        // The restart makes the engine take the choice from the settings, not from memory, before
        // the event happens.
        harness.restartEngine();
        BoardViewModel& vm = harness.vm();
        if (event == QLatin1String("load signed out")) {
            QVERIFY(vm.loadBoards(harness.context(), false));
            QVERIFY(!vm.quickCaptureBoard().has_value()); // the panel waits for it
        } else if (event == QLatin1String("load signed in")) {
            QVERIFY(vm.loadBoards(harness.context(), true));
            QCOMPARE(vm.quickCaptureBoard()->name, QStringLiteral("Chosen"));
        } else if (event == QLatin1String("sign-out")) {
            QVERIFY(vm.loadBoards(harness.context(), true));
            // The boards are loaded signed in first, so the cloud board is listed when the
            // clean-up runs. Only a cloud board takes the choice with it; the local row goes
            // through the same call and keeps its choice.
            QCoro::waitFor(vm.clearCloudData(harness.context()));
        } else if (event == QLatin1String("delete")) {
            QVERIFY(vm.loadBoards(harness.context(), true));
            QCoro::waitFor(vm.deleteBoard(*vm.board(chosen.id), harness.context()));
        } else {
            // Deletes the row directly in the store, without telling the engine, which can only
            // find out at the next load. Unlike the cloud board in the signed-out load, this one
            // is missing from the store and not just from the list, so the choice goes.
            LocalDataService::deleteLocalBoard(chosen.id, harness.context());
            QVERIFY(vm.loadBoards(harness.context(), false));
        }
        QCOMPARE(vm.quickCaptureBoardId().has_value(), kept);
        QCOMPARE(harness.settings->value(LocalStoreKeys::quickCaptureBoardId()).has_value(), kept);
    }

    // A success clears itself once its time is up, unless another state
    // came meanwhile; the engine's timers move only as the test advances them.
    void refreshIndicatorReset()
    {
        using State = BoardViewModel::BoardRefreshState;
        EngineHarness harness;
        BoardViewModel& vm = harness.vm();
        const QUuid boardId = QUuid::createUuid();

        vm.setRefreshState(State::success, boardId, 0.05);
        // The duration is in seconds and the clock moves in milliseconds: 0.05 is 50, so the state
        // still stands at 49 and is gone at 50.
        harness.timers.advance(49);
        QCOMPARE(vm.refreshState(boardId), std::optional(State::success));
        harness.timers.advance(1);
        QVERIFY(!vm.refreshState(boardId).has_value());

        // A newer state is never cleared by an older reset.
        vm.setRefreshState(State::success, boardId, 0.05);
        vm.setRefreshState(State::refreshing, boardId);
        harness.timers.advance(150);
        QCOMPARE(vm.refreshState(boardId), std::optional(State::refreshing));

        // A second success restarts the countdown instead of keeping the first.
        vm.setRefreshState(State::success, boardId, 0.2);
        // The first countdown would end at 200. The second success comes at 120 and moves the end
        // to 320, so the state must stand at 240 and at 319 and be gone at 320.
        harness.timers.advance(120);
        vm.setRefreshState(State::success, boardId, 0.2);
        harness.timers.advance(120); // the first countdown's time is over
        QCOMPARE(vm.refreshState(boardId), std::optional(State::success));
        harness.timers.advance(79);
        QCOMPARE(vm.refreshState(boardId), std::optional(State::success));
        harness.timers.advance(1);
        QVERIFY(!vm.refreshState(boardId).has_value());

        // The reset of a board's state leaves another board's alone.
        const QUuid otherId = QUuid::createUuid();
        vm.setRefreshState(State::success, boardId, 0.05);
        vm.setRefreshState(State::failure, otherId);
        // Ends the 50 ms of the first board. The failure was set without a duration and stays.
        harness.timers.advance(50);
        QVERIFY(!vm.refreshState(boardId).has_value());
        QCOMPARE(vm.refreshState(otherId), std::optional(State::failure));
    }

    // Without a clock of the test's, the engine's own timer clears the state
    // from the event loop.
    void refreshIndicatorResetsOnItsOwnTimer()
    {
        EngineHarness harness;
        BoardViewModel::Dependencies dependencies = harness.dependencies();
        dependencies.schedule = {};
        // A second engine on the harness's dependencies, without its schedule. It is declared
        // after the harness and so destroyed before it.
        BoardViewModel vm(dependencies);
        const QUuid boardId = QUuid::createUuid();
        vm.setRefreshState(BoardViewModel::BoardRefreshState::success, boardId, 0.02);
        // No event loop has run since the state was set, so the 20 ms timer cannot have fired yet.
        QCOMPARE(vm.refreshState(boardId), std::optional(BoardViewModel::BoardRefreshState::success));
        QVERIFY(waitUntil([&] { return !vm.refreshState(boardId).has_value(); }));
    }

    void flashingTheSameItemTwiceIsSeenTwice()
    {
        EngineHarness harness;
        BoardViewModel& vm = harness.vm();
        const QUuid itemId = QUuid::createUuid();
        QList<std::optional<QUuid>> seen;
        // Records the value at the moment of each signal. Reading it once at the end would show
        // the same id whether the item flashed once or twice.
        connect(&vm, &BoardViewModel::recentlyUpdatedItemIdChanged, &vm,
                [&] { seen.append(vm.recentlyUpdatedItemId()); });
        vm.flashItem(itemId);
        vm.flashItem(itemId);
        // Each flash first resets to nothing and then sets the id, so two flashes give four
        // changes. Without the reset the second would set an equal value and could pass unnoticed.
        QCOMPARE(seen, (QList<std::optional<QUuid>>{std::nullopt, itemId, std::nullopt, itemId}));
    }

    void toastsReplaceEachOther()
    {
        EngineHarness harness;
        // No time passes between the two calls, so the first toast still has its 2.5 seconds left
        // when the second takes its place, in type as well as text.
        harness.vm().showSuccessToast(QStringLiteral("first"), 2.5);
        harness.vm().showErrorToast(QStringLiteral("second"), 4.0);
        QCOMPARE(harness.toastText(), QStringLiteral("second"));
        QCOMPARE(harness.toastType(), std::optional(ToastType::Error));
    }
};

// Runs the slots under a QCoreApplication, which gives timers an event loop without needing a
// display. The .moc include has to follow because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(BoardViewModelStateTest)
#include "BoardViewModelStateTest.moc"
