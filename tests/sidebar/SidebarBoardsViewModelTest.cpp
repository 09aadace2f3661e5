/*
 * Checks how the sidebar's board list reads, repairs, migrates and saves its arrangement, and how
 * it answers drops and hovers. A test builds its own World, which holds a test engine with a
 * settings store and the list under test. Saved layouts go in as raw JSON or in the short text of
 * the fixtures, and results are read back as that same text from the list and from the settings.
 * Boards reach the list by two paths: handed straight to loadEntries, or stored, loaded by the
 * engine and then picked up by refreshEntries.
 */
#include "SidebarFixtures.h"
#include "boards/EngineHarness.h"

#include "sidebar/SidebarBoardsViewModel.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace pellor;
using namespace pellor::test;

// The sidebar's board list state: saved layouts read, migrated, repaired and
// written only when needed; board drops and item drops.
namespace {

// JSON written with single quotes, to keep the cases readable.
QByteArray q(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

// The harness is declared before the list because the list is built from pointers into it. Members
// are destroyed in reverse, so the list also goes before what it points to.
struct World {
    EngineHarness harness;
    SidebarBoardsViewModel list{{&harness.vm(), harness.settings.get(), &harness.context(), &harness.toasts}};

    QSettings& settings() { return harness.settings->defaults(); }
    QByteArray raw(const QString& key) { return settings().value(key).toByteArray(); }
    void setRaw(const QString& key, const QByteArray& text) { settings().setValue(key, text); }
    QString saved(SidebarSection section)
    {
        // A stored board carries only its identifier, so the name is looked up among A to D; a
        // board outside these letters gets no name here.
        QList<Board> every = letterBoards("A, B, C, D");
        QList<SidebarEntry> entries;
        for (const SidebarEntryStorage& stored : harness.settings->value(LocalStoreKeys::sidebarLayout(section))) {
            if (stored.type() == SidebarEntryStorage::EntryType::divider) {
                entries.append(SidebarEntry::divider(stored.dividerValue()));
                continue;
            }
            Board board;
            board.id = stored.boardId();
            for (const Board& letter : every) {
                if (letter.id == board.id)
                    board.name = letter.name;
            }
            entries.append(SidebarEntry::board(board));
        }
        return textOf(entries);
    }
    void save(SidebarSection section, const QString& text)
    {
        QList<SidebarEntryStorage> stored;
        for (const SidebarEntry& entry : entriesFrom(text))
            stored.append(entry.toStorage());
        harness.settings->set(stored, LocalStoreKeys::sidebarLayout(section));
    }
    // The letters as stored local boards, loaded by the engine and listed.
    void showStored(const QString& letters)
    {
        for (const QString& letter : letters.split(QLatin1Char(','), Qt::SkipEmptyParts))
            harness.context().insert(
                LocalBoard::fromBoard(EngineHarness::makeBoard(letter.trimmed(), false, letterId(letter.trimmed()))));
        // The engine has to load the inserted boards before the list refreshes, since the refresh
        // takes its boards from the engine. The saved layout is read then too and must already be
        // in place.
        harness.vm().loadBoards(harness.context(), false);
        list.refreshEntries();
    }
    // Hands the boards to loadEntries as the engine's order, without storing any. A write to the
    // settings has happened by the time this returns, so saved and raw can be checked straight
    // after.
    QString load(const QString& boards, SidebarSection section = SidebarSection::local)
    {
        return textOf(list.loadEntries(letterBoards(boards, section == SidebarSection::remote), section));
    }
};

} // namespace

class SidebarBoardsViewModelTest : public QObject {
    Q_OBJECT

private:
    // Written out instead of taken from LocalStoreKeys, so the raw JSON cases fail if the stored
    // name of the layout ever changes.
    static QString localKey() { return QStringLiteral("sidebar.layout.local"); }
    static QByteArray upper(const QString& letter) { return letterId(letter).toString(QUuid::WithoutBraces).toUpper().toUtf8(); }
    static QByteArray lower(const QString& letter) { return letterId(letter).toString(QUuid::WithoutBraces).toUtf8(); }

private slots:
    void firstUseWritesTheEngineOrder()
    {
        World world;
        QCOMPARE(world.load("A, B"), QStringLiteral("A, B"));
        QCOMPARE(world.saved(SidebarSection::local), QStringLiteral("A, B"));
    }

    void unreadableLayoutIsDiscarded_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("shown");
        // The engine's order is A, B, and each document that parses puts B first, so "B, A" means
        // the layout was read and "A, B" means it was thrown away whole. Dropping just the bad
        // entry would also give "B, A": with B alone left, A would be added at the end.
        const QByteArray b = upper("B");
        const QByteArray a = upper("A");
        const QByteArray divider = QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8();
        const QByteArray boardB = q("{'type':'board','value':'") + b + q("'}");
        const QByteArray boardA = q("{'type':'board','value':'") + a + q("'}");
        QTest::newRow("readable") << "[" + boardB + "," + boardA + "]" << "B, A";
        QTest::newRow("extra member ignored")
            << "[" + boardB + q(",{'type':'board','value':'") + a + q("','note':1}]") << "B, A";
        QTest::newRow("colour in another case") << "[" + boardB + q(",{'type':'divider','value':{'id':'") + divider
                                                       + q("','color':'Teal'}},") + boardA + "]"
                                                << "A, B";
        QTest::newRow("missing colour") << "[" + boardB + q(",{'type':'divider','value':{'id':'") + divider + q("'}},")
                                                + boardA + "]"
                                        << "A, B";
        QTest::newRow("missing value") << "[" + boardB + q(",{'type':'board'}]") << "A, B";
        QTest::newRow("unknown type") << "[" + boardB + q(",{'type':'folder','value':'") + a + q("'}]") << "A, B";
        QTest::newRow("value of the wrong kind") << "[" + boardB + q(",{'type':'board','value':7}]") << "A, B";
        // mid(1) takes off the opening brace that is put back in front, so this is B's object by
        // itself: valid JSON without the array around it.
        QTest::newRow("not an array") << "{" + boardB.mid(1) << "A, B";
        QTest::newRow("not JSON") << QByteArray("[{") << "A, B";
    }
    void unreadableLayoutIsDiscarded()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, shown);
        World world;
        world.setRaw(localKey(), document);
        QCOMPARE(world.load("A, B"), shown);
        // A discarded layout is replaced by the arrangement shown; a readable one is left as it was.
        QCOMPARE(world.saved(SidebarSection::local), shown);
    }

    void lowerCaseIdentifiersAreRewrittenUpperCase()
    {
        World world;
        world.setRaw(localKey(), q("[{'type':'board','value':'") + lower("B") + q("'},{'type':'board','value':'")
                                     + lower("A") + q("'}]"));
        world.showStored("A, B");
        QCOMPARE(textOf(world.list.entries(SidebarSection::local)), QStringLiteral("B, A"));
        QVERIFY(world.raw(localKey()).contains(lower("B"))); // nothing written yet
        // Inserting a divider saves the whole layout, so boards that did not move are written
        // again as well, now in upper case.
        world.list.insertDivider(SidebarSection::local, 0, true);
        const QByteArray written = world.raw(localKey());
        QVERIFY(written.contains(upper("B")));
        QVERIFY(!written.contains(lower("B")));
    }

    void migratesTheLegacyOrder()
    {
        World world;
        // B in upper case, an identifier no board has, and A in lower case: the unknown one is
        // skipped, both spellings are understood, and C, missing from the old order, goes to the
        // end.
        const QByteArray legacy = "[\"" + upper("B") + "\",\"" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8()
                                  + "\",\"" + lower("A") + "\"]";
        world.setRaw(QStringLiteral("board.order.local"), legacy);
        QCOMPARE(world.load("A, B, C"), QStringLiteral("B, A, C"));
        QCOMPARE(world.saved(SidebarSection::local), QStringLiteral("B, A, C"));
        QCOMPARE(world.raw(QStringLiteral("board.order.local")), legacy);
    }

    void repairsWithoutWriting()
    {
        World world;
        // The plain dividers get the keys divider-0 and divider-3, the numbered ones divider-1 and
        // divider-2. Repair drops the outer two, as no board lies beyond them, and keeps one of
        // the middle two.
        world.save(SidebarSection::local, "|, A, |#1, |#2, B, |");
        const QByteArray before = world.raw(localKey());
        QCOMPARE(world.load("A, B"), QStringLiteral("A, |, B"));
        // Both middle dividers are grey and print alike, so only the identifier shows that the
        // first of the run was kept.
        QCOMPARE(world.list.loadEntries(letterBoards("A, B"), SidebarSection::local).at(1).id(), letterId("divider-1"));
        QCOMPARE(world.raw(localKey()), before);
    }

    void archivedBoardComesBackAtItsPlace()
    {
        World world;
        // Without B the two dividers meet and only blue is shown. The saved layout still holds B
        // and green, which is why B comes back between them; saving the repaired list would lose
        // both.
        world.save(SidebarSection::local, "A, |blue, B, |green, C");
        const QByteArray before = world.raw(localKey());
        QCOMPARE(world.load("A, C"), QStringLiteral("A, |blue, C"));
        QCOMPARE(world.raw(localKey()), before);
        QCOMPARE(world.load("A, B, C"), QStringLiteral("A, |blue, B, |green, C"));
    }

    void newBoardTakesTheVanishedBoardsDivider()
    {
        World world;
        // B is gone and C is new, so C is added after the divider before the repair runs.
        // Repairing first would drop the divider as a trailing one and give "A, C". The new board
        // is also what makes this load write, unlike the plain repair above.
        world.save(SidebarSection::local, "A, |, B");
        QCOMPARE(world.load("A, C"), QStringLiteral("A, |, C"));
        QCOMPARE(world.saved(SidebarSection::local), QStringLiteral("A, |, C"));
    }

    void groupWithoutActiveBoardsKeepsItsLayout()
    {
        World world;
        world.save(SidebarSection::remote, "A, |, B");
        const QByteArray before = world.raw(QStringLiteral("sidebar.layout.remote"));
        // No boards means an empty list, but that empty list must not be saved, or the group would
        // have lost its order and dividers by the time its boards return.
        QCOMPARE(world.load("", SidebarSection::remote), QString());
        QCOMPARE(world.raw(QStringLiteral("sidebar.layout.remote")), before);
    }

    void refreshSplitsGroupsAndModes()
    {
        World world;
        const Board local = world.harness.storeBoard(QStringLiteral("Notes"), false);
        const Board archived = world.harness.storeBoard(QStringLiteral("Old"), false, false);
        world.harness.vm().loadBoards(world.harness.context(), false);
        // A gap left open on purpose: the refresh has to close it, as the last check shows.
        world.list.updatePendingIndex(SidebarSection::local, 0, true);
        world.list.refreshEntries();
        QCOMPARE(world.list.entries(SidebarSection::local).size(), 1);
        QCOMPARE(world.list.entries(SidebarSection::local).constFirst().id(), local.id);
        QVERIFY(world.list.entries(SidebarSection::remote).isEmpty());
        QCOMPARE(world.list.archivedBoards(SidebarSection::local).constFirst().id, archived.id);
        QVERIFY(!world.list.pendingIndex(SidebarSection::local));
    }

    void boardDropReordersAndSaves()
    {
        World fresh;
        fresh.save(SidebarSection::local, "A, B, C");
        fresh.showStored("A, B, C");
        fresh.list.updatePendingIndex(SidebarSection::local, 2, true);

        QVERIFY(!fresh.list.handleBoardDrop(SidebarSection::local, 0, {BoardTransfer{QUuid::createUuid()}}));
        QCOMPARE(fresh.list.pendingIndex(SidebarSection::local), 2); // a refused drop leaves the hover
        // Gap 2 lies above C, so A lands between B and C. C travels in the same payload and
        // changes nothing. A drop that succeeds also closes the gap.
        QVERIFY(fresh.list.handleBoardDrop(SidebarSection::local, 2, {BoardTransfer{letterId("A")}, BoardTransfer{letterId("C")}}));
        QCOMPARE(textOf(fresh.list.entries(SidebarSection::local)), QStringLiteral("B, A, C"));
        QCOMPARE(fresh.saved(SidebarSection::local), QStringLiteral("B, A, C"));
        QVERIFY(!fresh.list.pendingIndex(SidebarSection::local));
    }

    // A settings file that cannot be written (a full disk): the drop is
    // told, and the list shows the order that is kept.
    void boardDropTheSettingsFileRefusesIsTold()
    {
        World fresh;
        fresh.save(SidebarSection::local, "A, B, C");
        // Writes the file out now, as the removal below fails when there is no file to remove.
        fresh.harness.settings->flush();
        fresh.showStored("A, B, C");
        // The file's place taken by a folder: nothing can be written there.
        const QString file = fresh.harness.folder.filePath(QStringLiteral("settings.ini"));
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkdir(file));

        // True although nothing could be saved: the drop was understood, and the failure is told
        // by the toast while the list goes back to the order still in the settings.
        QVERIFY(fresh.list.handleBoardDrop(SidebarSection::local, 0, {BoardTransfer{letterId("C")}}));
        QCOMPARE(textOf(fresh.list.entries(SidebarSection::local)), QStringLiteral("A, B, C"));
        QCOMPARE(fresh.saved(SidebarSection::local), QStringLiteral("A, B, C"));
        QCOMPARE(fresh.harness.toastType(), std::optional(ToastType::Error));
        QVERIFY(fresh.harness.toastText().startsWith(QStringLiteral("Couldn't save the order of the sidebar")));

        // Writable again: the same drop is kept.
        QVERIFY(QDir().rmdir(file));
        QVERIFY(fresh.list.handleBoardDrop(SidebarSection::local, 0, {BoardTransfer{letterId("C")}}));
        QCOMPARE(textOf(fresh.list.entries(SidebarSection::local)), QStringLiteral("C, A, B"));
        LocalStore reread(file);
        QCOMPARE(reread.value(LocalStoreKeys::sidebarLayout(SidebarSection::local)).size(), 3);
        QCOMPARE(reread.value(LocalStoreKeys::sidebarLayout(SidebarSection::local)).first().boardId(), letterId("C"));
    }

    void hoverUpdatesLeaveAnotherTargetAlone()
    {
        World world;
        // Moving between gaps can report the new gap before the old one is left. Leaving clears
        // the hover only if it names the current index, so the late leave of 1 does not wipe out
        // 2. Board hovers follow the same rule by identifier.
        world.list.updatePendingIndex(SidebarSection::local, 1, true);
        world.list.updatePendingIndex(SidebarSection::local, 2, true);
        world.list.updatePendingIndex(SidebarSection::local, 1, false);
        QCOMPARE(world.list.pendingIndex(SidebarSection::local), 2);
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        world.list.updateDropHover(a, true);
        world.list.updateDropHover(b, true);
        world.list.updateDropHover(a, false);
        QCOMPARE(world.list.dropHover(), b);
        world.list.clearDragHover();
        QVERIFY(!world.list.dropHover());
        QVERIFY(!world.list.pendingIndex(SidebarSection::local));
    }

    void droppedItemMovesWithItsToast_data()
    {
        QTest::addColumn<bool>("sameBoard");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("type");
        QTest::newRow("to another board") << false << "Item moved successfully" << int(ToastType::Success);
        QTest::newRow("onto its own board") << true << "Item is already in this board" << int(ToastType::Error);
    }
    void droppedItemMovesWithItsToast()
    {
        QFETCH(bool, sameBoard);
        QFETCH(QString, message);
        QFETCH(int, type);
        World world;
        const Board from = world.harness.storeBoard(QStringLiteral("From"), false);
        const Board to = world.harness.storeBoard(QStringLiteral("To"), false);
        const Item item = world.harness.storeItem(from.id, QStringLiteral("Buy milk"));
        world.harness.vm().loadBoards(world.harness.context(), false);

        // The payload arrives as a drag would carry it.
        QMimeData mime;
        ItemTransfer{item.id, from.id}.writeTo(mime);
        const auto transfer = ItemTransfer::readFrom(mime);
        QVERIFY(transfer);
        // Both cases return true: a drop onto the item's own board is recognised and answered with
        // an error toast, whereas a refused drop returns false and stays silent.
        QVERIFY(world.list.handleItemDrop(sameBoard ? from.id : to.id, {*transfer}));
        // The move can end after the call has returned, so the toast is waited for; its type and
        // the stored item are read only once it is there.
        QTRY_COMPARE(world.harness.toastText(), message);
        QCOMPARE(int(world.harness.toastType().value()), type);
        QCOMPARE(world.harness.storedItem(item.id)->boardId, sameBoard ? from.id : to.id);
    }

    void dropsNamingNothingKnownAreRefused()
    {
        World world;
        const Board from = world.harness.storeBoard(QStringLiteral("From"), false);
        const Board to = world.harness.storeBoard(QStringLiteral("To"), false);
        const Item item = world.harness.storeItem(from.id, QStringLiteral("Buy milk"));
        world.harness.vm().loadBoards(world.harness.context(), false);
        // In turn: an empty payload, an unknown item, a known item with the wrong source board,
        // and an unknown target. The third shows that the source board in the payload has to
        // match, not just the item.
        QVERIFY(!world.list.handleItemDrop(to.id, {}));
        QVERIFY(!world.list.handleItemDrop(to.id, {ItemTransfer{QUuid::createUuid(), from.id}}));
        QVERIFY(!world.list.handleItemDrop(to.id, {ItemTransfer{item.id, QUuid::createUuid()}}));
        QVERIFY(!world.list.handleItemDrop(QUuid::createUuid(), {ItemTransfer{item.id, from.id}}));
        QCOMPARE(world.harness.toastText(), QString());
    }
};

// Runs on a QCoreApplication, without a display, so widgets cannot be created in these tests.
QTEST_GUILESS_MAIN(SidebarBoardsViewModelTest)
#include "SidebarBoardsViewModelTest.moc"
