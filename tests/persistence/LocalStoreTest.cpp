/*
 * Checks that typed settings survive a trip through LocalStore and that bad stored data falls back
 * to a default. Each key from LocalStoreKeys carries a name and a value type; set() encodes the
 * value as JSON bytes under that name and value() decodes it again. Tests reach past this layer
 * through defaults() to plant or inspect the raw bytes. QtTest calls init() and cleanup() around
 * every test function and data row, so each starts with a new folder and a new store.
 */
#include "persistence/LocalStore.h"

#include "model/UuidText.h"

#include "support/ScratchFolder.h"

#include <QTest>

#include <memory>

using namespace pellor;
using pellor::test::ScratchFolder;

namespace {
// Written in lower case on purpose of the comparisons below, which expect upper case: the change
// must come from the store's own formatting. The same ids are spelled out in key names and JSON
// literals, so changing one here means changing those too.
const QUuid boardA = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
const QUuid boardB = QUuid::fromString(QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7"));
} // namespace

class LocalStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchFolder> m_dir;
    // Declared after m_dir so that it is destroyed first, since its file lies inside that folder.
    std::unique_ptr<LocalStore> m_store;
    // Gives the same path throughout one test, which lets a second store be opened over the same
    // file.
    QString path() const { return m_dir->filePath(QStringLiteral("settings.ini")); }
    LocalStore& store() { return *m_store; }

    // Bypasses the encoding in set(), so a test can plant text that set() would not write. The
    // value must go in as a QByteArray, because a stored QString is not decoded.
    void storeRaw(const QString& name, const QByteArray& json) { store().defaults().setValue(name, json); }
    QByteArray raw(const QString& name) { return store().defaults().value(name).toByteArray(); }

private slots:
    void init()
    {
        m_dir = std::make_unique<ScratchFolder>();
        m_store = std::make_unique<LocalStore>(path());
    }
    void cleanup()
    {
        // Releases the store before the folder that holds its file; the order matters.
        m_store.reset();
        m_dir.reset();
    }

    void freshStoreGivesDefaults()
    {
        QCOMPARE(store().value(LocalStoreKeys::selectedBoardId()), std::optional<QUuid>());
        QVERIFY(store().value(LocalStoreKeys::highlightedBoards()).isEmpty());
        QCOMPARE(store().value(LocalStoreKeys::quickCaptureBoardId()), std::optional<QUuid>());
        // The default here is true, so a test that wants to see a stored value take effect has to
        // store false.
        QCOMPARE(store().value(LocalStoreKeys::archivedCollapsed()), true);
        QCOMPARE(store().value(LocalStoreKeys::inviteButtonTapCount()), 0);
        QCOMPARE(store().value(LocalStoreKeys::appearanceSelection()), AppAppearance::dark);
        QCOMPARE(store().value(LocalStoreKeys::checkpoint(boardA)), std::optional<qint64>());
        QVERIFY(store().value(LocalStoreKeys::sidebarLayout(SidebarSection::local)).isEmpty());
        QVERIFY(store().value(LocalStoreKeys::legacyBoardOrder(SidebarSection::remote)).isEmpty());
        QVERIFY(store().defaults().allKeys().isEmpty()); // reading defaults writes nothing
    }

    // These names are what the values are filed under, so renaming one would leave values already
    // saved under the old name unread.
    void keyNames()
    {
        QCOMPARE(LocalStoreKeys::selectedBoardId().name, QStringLiteral("selectedBoardId"));
        QCOMPARE(LocalStoreKeys::highlightedBoards().name, QStringLiteral("highlightedBoards"));
        QCOMPARE(LocalStoreKeys::quickCaptureBoardId().name, QStringLiteral("board.quickCaptureId"));
        QCOMPARE(LocalStoreKeys::archivedCollapsed().name, QStringLiteral("sidebar.archivedCollapsed"));
        QCOMPARE(LocalStoreKeys::inviteButtonTapCount().name, QStringLiteral("board.inviteButtonTapCount"));
        QCOMPARE(LocalStoreKeys::appearanceSelection().name, QStringLiteral("appearance.selection"));
        // The id is part of the name in upper case and without braces, giving each board its own
        // checkpoint entry.
        QCOMPARE(LocalStoreKeys::checkpoint(boardA).name, QStringLiteral("checkpoint.0F8FAD5B-D9CB-469F-A165-70867728950E"));
        QCOMPARE(LocalStoreKeys::sidebarLayout(SidebarSection::local).name, QStringLiteral("sidebar.layout.local"));
        QCOMPARE(LocalStoreKeys::sidebarLayout(SidebarSection::remote).name, QStringLiteral("sidebar.layout.remote"));
        QCOMPARE(LocalStoreKeys::legacyBoardOrder(SidebarSection::local).name, QStringLiteral("board.order.local"));
    }

    void valuesAreStoredAsJsonText()
    {
        store().set(std::optional<QUuid>(boardA), LocalStoreKeys::selectedBoardId());
        // This is 2^53 + 1, which a double cannot hold: it would come back as 9007199254740992.
        // The check fails if the number passes through floating point on the way out or in.
        store().set(std::optional<qint64>(9'007'199'254'740'993), LocalStoreKeys::checkpoint(boardA));
        store().set(qint64(2), LocalStoreKeys::inviteButtonTapCount());
        store().set(AppAppearance::light, LocalStoreKeys::appearanceSelection());
        const QList<SidebarEntryStorage> layout{
            SidebarEntryStorage::board(boardA),
            SidebarEntryStorage::divider({boardB, SidebarDividerColor::teal}),
        };
        store().set(layout, LocalStoreKeys::sidebarLayout(SidebarSection::remote));

        QCOMPARE(raw(QStringLiteral("selectedBoardId")), QByteArray("\"0F8FAD5B-D9CB-469F-A165-70867728950E\""));
        QCOMPARE(raw(LocalStoreKeys::checkpoint(boardA).name), QByteArray("9007199254740993"));
        QCOMPARE(raw(QStringLiteral("board.inviteButtonTapCount")), QByteArray("2"));
        QCOMPARE(raw(QStringLiteral("appearance.selection")), QByteArray("\"light\""));
        // The bytes are compared exactly, so the text must be compact, with object keys in
        // alphabetical order: type before value, and color before id.
        QCOMPARE(raw(QStringLiteral("sidebar.layout.remote")),
                 QByteArray(R"([{"type":"board","value":"0F8FAD5B-D9CB-469F-A165-70867728950E"},)"
                            R"({"type":"divider","value":{"color":"teal","id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7"}}])"));

        // Another instance over the same file reads the same values back.
        m_store = std::make_unique<LocalStore>(path());
        // The assignment above builds the new store before destroying the old one, so for a moment
        // both are open over the file.
        QCOMPARE(store().value(LocalStoreKeys::selectedBoardId()), std::optional<QUuid>(boardA));
        QCOMPARE(store().value(LocalStoreKeys::checkpoint(boardA)), std::optional<qint64>(9'007'199'254'740'993));
        QCOMPARE(store().value(LocalStoreKeys::inviteButtonTapCount()), 2);
        QCOMPARE(store().value(LocalStoreKeys::appearanceSelection()), AppAppearance::light);
        QCOMPARE(store().value(LocalStoreKeys::sidebarLayout(SidebarSection::remote)), layout);
    }

    void readingAcceptsEitherCaseAndAnyOrder()
    {
        // One id is in lower case and the other in upper case; both must decode to the same QUuid
        // values as the constants.
        storeRaw(QStringLiteral("highlightedBoards"),
                 R"(["7c9e6679-7425-40de-944b-e07fc1f90ae7", "0F8FAD5B-D9CB-469F-A165-70867728950E"])");
        QCOMPARE(store().value(LocalStoreKeys::highlightedBoards()), QSet<QUuid>({boardA, boardB}));
        storeRaw(QStringLiteral("board.order.local"), R"(["7c9e6679-7425-40de-944b-e07fc1f90ae7"])");
        QCOMPARE(store().value(LocalStoreKeys::legacyBoardOrder(SidebarSection::local)), QList<QUuid>({boardB}));
        // The unknown member "extra" is ignored and does not make the entry undecodable.
        storeRaw(QStringLiteral("sidebar.layout.local"),
                 R"([{"type":"board","value":"0f8fad5b-d9cb-469f-a165-70867728950e","extra":1}])");
        QCOMPARE(store().value(LocalStoreKeys::sidebarLayout(SidebarSection::local)),
                 QList<SidebarEntryStorage>({SidebarEntryStorage::board(boardA)}));

        // Writing the decoded set back normalises it: the lower-case text starting with 7c9e is
        // replaced by upper case.
        store().set(store().value(LocalStoreKeys::highlightedBoards()), LocalStoreKeys::highlightedBoards());
        QVERIFY(!raw(QStringLiteral("highlightedBoards")).contains("7c9e"));
    }

    // Each row plants bytes that do not decode to the type of the named key. A new name also needs
    // a branch in the test itself.
    void undecodableValueIsRemoved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("checkpoint holding a string") << "checkpoint.0F8FAD5B-D9CB-469F-A165-70867728950E" << QByteArray("\"7\"");
        QTest::newRow("checkpoint with a fraction") << "checkpoint.0F8FAD5B-D9CB-469F-A165-70867728950E" << QByteArray("7.5");
        // 1e30 is a whole number but far above the 64-bit limit of about 9.2e18, so it must be
        // rejected rather than clamped.
        QTest::newRow("checkpoint beyond 64 bits") << "checkpoint.0F8FAD5B-D9CB-469F-A165-70867728950E" << QByteArray("1e30");
        QTest::newRow("selected board not an id") << "selectedBoardId" << QByteArray("\"board-1\"");
        // QUuid::fromString would accept the braces, so the store has to be stricter than that
        // call.
        QTest::newRow("selected board braced") << "selectedBoardId" << QByteArray("\"{0f8fad5b-d9cb-469f-a165-70867728950e}\"");
        // One bad element spoils the whole array; the valid id beside it is not kept.
        QTest::newRow("highlighted with a bad id") << "highlightedBoards" << QByteArray(R"(["0F8FAD5B-D9CB-469F-A165-70867728950E", 3])");
        QTest::newRow("highlighted not an array") << "highlightedBoards" << QByteArray("{}");
        // A number does not stand in for a boolean: 0 gives the default true, not false.
        QTest::newRow("collapsed as number") << "sidebar.archivedCollapsed" << QByteArray("0");
        QTest::newRow("appearance in capitals") << "appearance.selection" << QByteArray("\"Light\"");
        QTest::newRow("tap count as text") << "board.inviteButtonTapCount" << QByteArray("\"2\"");
        // Colour names must match in case, unlike ids, which are read in either case.
        QTest::newRow("divider colour in capitals")
            << "sidebar.layout.local" << QByteArray(R"([{"type":"divider","value":{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","color":"Teal"}}])");
        QTest::newRow("entry without value") << "sidebar.layout.local" << QByteArray(R"([{"type":"board"}])");
        QTest::newRow("entry of unknown type") << "sidebar.layout.local" << QByteArray(R"([{"type":"folder","value":"x"}])");
        QTest::newRow("not json") << "sidebar.layout.local" << QByteArray("[{");
        QTest::newRow("two values") << "sidebar.archivedCollapsed" << QByteArray("true, false");
        QTest::newRow("empty data") << "sidebar.archivedCollapsed" << QByteArray();
    }
    void undecodableValueIsRemoved()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, stored);
        storeRaw(name, stored);
        // This name begins with "selectedBoardId", so it would disappear if removing that key
        // worked by prefix instead of by exact name.
        storeRaw(QStringLiteral("selectedBoardIdle"), "\"unrelated\"");
        bool isDefault = false;
        // Keys are typed, so the row's name has to be mapped to its accessor by hand. A name
        // without a branch leaves isDefault false and fails the test.
        if (name.startsWith(QLatin1String("checkpoint.")))
            isDefault = !store().value(LocalStoreKeys::checkpoint(boardA));
        else if (name == QLatin1String("selectedBoardId"))
            isDefault = !store().value(LocalStoreKeys::selectedBoardId());
        else if (name == QLatin1String("highlightedBoards"))
            isDefault = store().value(LocalStoreKeys::highlightedBoards()).isEmpty();
        else if (name == QLatin1String("sidebar.archivedCollapsed"))
            isDefault = store().value(LocalStoreKeys::archivedCollapsed());
        else if (name == QLatin1String("appearance.selection"))
            isDefault = store().value(LocalStoreKeys::appearanceSelection()) == AppAppearance::dark;
        else if (name == QLatin1String("board.inviteButtonTapCount"))
            isDefault = store().value(LocalStoreKeys::inviteButtonTapCount()) == 0;
        else if (name == QLatin1String("sidebar.layout.local"))
            isDefault = store().value(LocalStoreKeys::sidebarLayout(SidebarSection::local)).isEmpty();
        QVERIFY(isDefault);
        // The read above does the removal, so this check has to come after it.
        QVERIFY(!store().defaults().contains(name));
        QVERIFY(store().defaults().contains(QStringLiteral("selectedBoardIdle")));
    }

    // JSON null is a valid encoding of an absent optional, so it is not treated as damaged and the
    // entry stays.
    void nullReadsAsAbsentWithoutRemoval()
    {
        storeRaw(QStringLiteral("selectedBoardId"), "null");
        QCOMPARE(store().value(LocalStoreKeys::selectedBoardId()), std::optional<QUuid>());
        QVERIFY(store().defaults().contains(QStringLiteral("selectedBoardId")));
    }

    void valueThatIsNotDataIsLeftInPlace()
    {
        // Stored as a QString, not bytes. Decoding the text would give false, so reading true
        // shows that the default was used, and the entry is left alone.
        store().defaults().setValue(QStringLiteral("sidebar.archivedCollapsed"), QStringLiteral("false"));
        QCOMPARE(store().value(LocalStoreKeys::archivedCollapsed()), true);
        QVERIFY(store().defaults().contains(QStringLiteral("sidebar.archivedCollapsed")));
    }

    void absentOptionalRemovesTheKey()
    {
        // A value is stored first so that the later absence is the work of the second set(), which
        // removes the key instead of writing null.
        store().set(std::optional<QUuid>(boardB), LocalStoreKeys::quickCaptureBoardId());
        QVERIFY(store().defaults().contains(QStringLiteral("board.quickCaptureId")));
        store().set(std::optional<QUuid>(), LocalStoreKeys::quickCaptureBoardId());
        QVERIFY(!store().defaults().contains(QStringLiteral("board.quickCaptureId")));
        QCOMPARE(store().value(LocalStoreKeys::quickCaptureBoardId()), std::optional<QUuid>());
    }

    void removeAllWithPrefixTakesOnlyMatchingKeys()
    {
        store().set(std::optional<qint64>(3), LocalStoreKeys::checkpoint(boardA));
        store().set(std::optional<qint64>(-1), LocalStoreKeys::checkpoint(boardB));
        // A name equal to the bare prefix also counts as a match and must go.
        storeRaw(QStringLiteral("checkpoint."), "1");
        store().set(std::optional<QUuid>(boardA), LocalStoreKeys::selectedBoardId());
        store().set(QSet<QUuid>{boardA}, LocalStoreKeys::highlightedBoards());
        // Differs from the prefix only in its capital C and must stay, since matching is
        // case-sensitive.
        storeRaw(QStringLiteral("Checkpoint.upper"), "1");

        store().removeAll(QStringLiteral("checkpoint."));
        QStringList remaining = store().defaults().allKeys();
        // Sorting makes the comparison independent of the order in which keys are listed; the
        // capital C sorts before the lower-case names.
        remaining.sort();
        QCOMPARE(remaining, QStringList({QStringLiteral("Checkpoint.upper"), QStringLiteral("highlightedBoards"),
                                         QStringLiteral("selectedBoardId")}));
    }
};

// The store needs no window, so a QCoreApplication is enough to run these tests.
QTEST_GUILESS_MAIN(LocalStoreTest)
#include "LocalStoreTest.moc"
