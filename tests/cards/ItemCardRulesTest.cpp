/*
 * Checks the rules behind a card and the labels of board members: when content is cut, when
 * improving the text is offered, which board an item belongs to, how members are named and sorted,
 * and what a changed copy keeps. The rules are called directly on values built by two small
 * helpers, so no window is needed and the tests share no state. Limits are pinned from both sides
 * in the data tables, with heights 93 and 94 and texts of nine and ten words.
 */
#include "cards/ItemCardRules.h"
#include "cards/MemberLabels.h"

#include <QTest>

using namespace pellor;

namespace {

// A null name leaves displayName unset, while a blank one such as "   " is stored. The label tests
// need both cases, so the check must stay isNull() and not become isEmpty().
BoardUser member(const QString& name, const QString& email, const QString& id)
{
    BoardUser user;
    user.userId = QUuid(id);
    user.email = email;
    if (!name.isNull())
        user.displayName = name;
    return user;
}

// Each board gets its own random id, which lets the lookup test tell boards apart. The order is
// active, then cloud, the reverse of the columns in the improve-text table.
Board board(bool active, bool cloud)
{
    Board board;
    board.id = QUuid::createUuid();
    board.isActive = active;
    board.syncWithServer = cloud;
    return board;
}

} // namespace

class ItemCardRulesTest : public QObject {
    Q_OBJECT

private slots:
    void truncation_data()
    {
        QTest::addColumn<qreal>("height");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<bool>("expandable");
        QTest::newRow("93 is shown whole") << 93.0 << false << false << false << false;
        QTest::newRow("94 is cut") << 94.0 << false << false << true << true;
        // Expanding ends the cut, but the content stays expandable, since isExpandable() looks
        // just at height and editing.
        QTest::newRow("94 expanded") << 94.0 << true << false << false << true;
        // Editing switches both results off, however tall the content is.
        QTest::newRow("94 while editing") << 94.0 << false << true << false << false;
    }

    void truncation()
    {
        QFETCH(qreal, height);
        QFETCH(bool, expanded);
        QFETCH(bool, editing);
        QFETCH(bool, truncated);
        QFETCH(bool, expandable);
        QCOMPARE(ItemCardRules::isContentTruncated(height, expanded, editing), truncated);
        QCOMPARE(ItemCardRules::isExpandable(height, editing), expandable);
    }

    void improveTextNeedsTenWordsOnAnActiveCloudBoard_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("offered");
        const QString ten = QStringLiteral("one two three four five six seven eight nine ten");
        const QString nine = QStringLiteral("one two three four five six seven eight nine");
        QTest::newRow("ten words") << ten << true << true << false << false << true;
        QTest::newRow("nine words") << nine << true << true << false << false << false;
        // Newlines and tabs separate words too. With spaces alone as separators,
        // "two\n\nthree\tfour" would be a single word and the total would be 8, too few for the
        // offer.
        QTest::newRow("runs of spaces count once")
            << QStringLiteral("one  two\n\nthree\tfour five six seven eight nine   ten") << true << true << false
            << false << true;
        // This row and the three after it each change one input of the "ten words" row, so each
        // condition is shown to withdraw the offer by itself.
        QTest::newRow("local board") << ten << false << true << false << false << false;
        QTest::newRow("inactive board") << ten << true << false << false << false << false;
        QTest::newRow("archived item") << ten << true << true << true << false << false;
        QTest::newRow("editing") << ten << true << true << false << true << false;
    }

    void improveTextNeedsTenWordsOnAnActiveCloudBoard()
    {
        QFETCH(QString, content);
        QFETCH(bool, cloud);
        QFETCH(bool, active);
        QFETCH(bool, archived);
        QFETCH(bool, editing);
        QFETCH(bool, offered);
        Item item;
        item.content = content;
        // An item counts as archived as soon as archivedAt is set; the time itself doesn't matter
        // here.
        if (archived)
            item.archivedAt = QDateTime::currentDateTimeUtc();
        QCOMPARE(ItemCardRules::canImproveText(item, board(active, cloud), editing), offered);
    }

    void itemBoardLooksInSelectedThenActiveThenArchived()
    {
        Board selected = board(true, false);
        Board other = board(true, false);
        Board archived = board(false, false);
        // The selected board is not in the active list, so finding it shows that it is searched in
        // its own right. Reading through the result needs a match; an id found in none of the
        // three places gives an empty result, as the last check expects.
        QCOMPARE(ItemCardRules::itemBoard(selected.id, selected, {other}, {archived})->id, selected.id);
        QCOMPARE(ItemCardRules::itemBoard(other.id, selected, {other}, {archived})->id, other.id);
        // Only the archived board was created inactive, so this flag is enough to identify it.
        QVERIFY(!ItemCardRules::itemBoard(archived.id, selected, {other}, {archived})->isActive);
        QVERIFY(!ItemCardRules::itemBoard(QUuid::createUuid(), selected, {other}, {archived}));
    }

    void initials_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("initials");
        QTest::newRow("three words") << "ada lovelace byron" << "AL";
        QTest::newRow("one word") << "cher" << "C";
        // Here only spaces split words, unlike the word count for improving text, where a tab
        // separates as well.
        QTest::newRow("tab is no separator") << "ada\tlovelace" << "A";
        // The empty piece between two spaces is skipped, and a hyphen doesn't split: "Alpha-Omega"
        // gives A and "Delta" gives D.
        QTest::newRow("double space") << "Alpha-Omega  Delta" << "AD";
        QTest::newRow("empty") << "" << "?";
        // One letter can become two characters in upper case, so the result may be longer than the
        // number of words.
        QTest::newRow("full upper-casing") << QString::fromUtf8("\xC3\x9F") << "SS";
    }

    void initials()
    {
        QFETCH(QString, label);
        QFETCH(QString, initials);
        QCOMPARE(MemberLabels::initials(label), initials);
    }

    void displayLabelTrimsOrFallsBackToEmail()
    {
        QCOMPARE(MemberLabels::displayLabel(member("  Alpha Beta \n", "a@x", {})), QStringLiteral("Alpha Beta"));
        QCOMPARE(MemberLabels::displayLabel(member("   ", "bob@x", {})), QStringLiteral("bob@x"));
        QCOMPARE(MemberLabels::displayLabel(member(QString(), "carol@x", {})), QStringLiteral("carol@x"));
        // Initials are taken from the display label, not the raw name, so a blank name yields the
        // first letter of the email.
        QCOMPARE(MemberLabels::initials(member("   ", "bob@x", {})), QStringLiteral("B"));
    }

    void sortingIsStrictWithTiesByIdAndTheCurrentUserFirst()
    {
        // The two alphas differ only in case, so their labels tie and the lower id goes first.
        // Their emails and their order in the input list both point the other way, so neither can
        // settle the tie. Zulu has the lowest id but still sorts last, because the label is
        // compared before the id.
        const BoardUser zulu = member("zulu", "z@x", "{00000000-0000-0000-0000-000000000001}");
        const BoardUser alphaB = member("Alpha", "a@x", "{BBBBBBBB-0000-0000-0000-000000000000}");
        const BoardUser alphaA = member("alpha", "b@x", "{AAAAAAAA-0000-0000-0000-000000000000}");
        const BoardUser zeta = member("Zeta", "me@x", "{00000000-0000-0000-0000-000000000009}");
        auto ids = [](const QList<BoardUser>& users) {
            QList<QUuid> ids;
            for (const BoardUser& user : users)
                ids.append(user.userId);
            return ids;
        };
        const QList<BoardUser> users{zulu, alphaB, zeta, alphaA};
        // By label alone zeta would come third, as the nullopt case below shows; being the current
        // user moves it to the front and leaves the others in order.
        QCOMPARE(ids(MemberLabels::sortedWithCurrentFirst(users, zeta.userId)),
                 (QList<QUuid>{zeta.userId, alphaA.userId, alphaB.userId, zulu.userId}));
        QCOMPARE(ids(MemberLabels::sortedWithCurrentFirst(users, std::nullopt)),
                 (QList<QUuid>{alphaA.userId, alphaB.userId, zeta.userId, zulu.userId}));
        // The same members in any order give one order.
        QCOMPARE(ids(MemberLabels::sortedByLabel({alphaA, zeta, zulu, alphaB})), ids(MemberLabels::sortedByLabel(users)));
    }

    void changedCopiesKeepEveryOtherField()
    {
        Item item;
        item.id = QUuid::createUuid();
        item.content = QStringLiteral("old");
        // A fixed past time can't equal the current time used below, so a kept timestamp and a new
        // one are easy to tell apart.
        item.updatedAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC);
        item.revision = 7;
        const Item saved = ItemCardRules::withContent(item, QStringLiteral("new"));
        QCOMPARE(saved.updatedAt, item.updatedAt);
        QCOMPARE(saved.revision, 7);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Unlike withContent(), which leaves updatedAt and revision as they were, withAssignee()
        // stamps the time its caller passes in.
        const Item assigned = ItemCardRules::withAssignee(item, QUuid::createUuid(), now);
        QCOMPARE(assigned.updatedAt, now);
        QCOMPARE(assigned.content, item.content);
    }
};

QTEST_GUILESS_MAIN(ItemCardRulesTest)
#include "ItemCardRulesTest.moc"
