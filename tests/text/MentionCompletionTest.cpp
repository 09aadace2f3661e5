/*
 * Checks @mention completion as plain logic on text and caret positions, without an editor widget.
 * A test hands refresh() the bound text, the display text and the selection; this finds the token
 * at the caret and opens the suggestion state, and insertMention() or handleReturnKey() then
 * replaces the token and returns the new texts and caret. Two coordinate systems run through the
 * cases: display text can carry one extra invisible character in front, the guard, and typographic
 * replacement can shorten the text while a mention goes in. The last tests cover the names and
 * initials shown for a member.
 */
#include "text/MentionCard.h"
#include "text/MentionCompletion.h"
#include "text/TypographicReplacements.h"

#include <QtTest>

using namespace pellor;

namespace {

// Without a name displayName stays unset, which differs from a name that is set but blank; the
// tests use both.
BoardUser member(const QString& email, const std::optional<QString>& name = std::nullopt)
{
    BoardUser user;
    user.userId = QUuid::createUuid();
    user.email = email;
    user.displayName = name;
    return user;
}

} // namespace

class MentionCompletionTest : public QObject {
    Q_OBJECT

private slots:
    void token_data();
    void token();
    void caretSkipsTheGuard();
    void filterMatchesNameLocalPartAndEmail_data();
    void filterMatchesNameLocalPartAndEmail();
    void insertionReplacesTheToken_data();
    void insertionReplacesTheToken();
    void caretFollowsTheNormalisedText_data();
    void caretFollowsTheNormalisedText();
    void rowStaysClosedAfterCompletion();
    void returnInsertsTheHighlightedMember();
    void namesAndInitials_data();
    void namesAndInitials();
    void mentionCard_data();
    void mentionCard();
};

void MentionCompletionTest::token_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("location"); // -1: no token
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("query");

    // The range includes the @ but the query does not. Positions count UTF-16 units, so the emoji
    // in "😀@an" takes two and its token starts at 2.
    QTest::newRow("right after @") << "hi @" << 4 << 3 << 1 << "";
    QTest::newRow("partial name") << "hi @an" << 6 << 3 << 3 << "an";
    // The token runs on past the caret to the end of the name, while the query stops at the caret:
    // "@annie" has length 6 but the query is "an".
    QTest::newRow("caret inside name") << "@annie x" << 3 << 0 << 6 << "an";
    QTest::newRow("dots and hyphens") << "@a.b-c_d" << 8 << 0 << 8 << "a.b-c_d";
    // A letter stands right before this @, so it does not start a mention.
    QTest::newRow("inside an email") << "mail ann@x" << 10 << -1 << 0 << "";
    QTest::newRow("space breaks it") << "@ann lee" << 8 << -1 << 0 << "";
    QTest::newRow("punctuation breaks it") << "@ann!x" << 6 << -1 << 0 << "";
    QTest::newRow("no at sign") << "annie" << 3 << -1 << 0 << "";
    QTest::newRow("caret at start") << "@ann" << 0 << -1 << 0 << "";
    QTest::newRow("after an emoji") << "😀@an" << 5 << 2 << 3 << "an";
    QTest::newRow("accented name") << "@zoë" << 4 << 0 << 4 << "zoë";
}

void MentionCompletionTest::token()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, location);
    QFETCH(int, length);
    QFETCH(QString, query);

    const auto token = MentionCompletion::mentionToken(text, caret);
    QCOMPARE(token.has_value(), location >= 0);
    // When no token is expected, the length and query columns are not looked at.
    if (token) {
        QCOMPARE(token->range, (TextRange{location, length}));
        QCOMPARE(token->query, query);
    }
}

void MentionCompletionTest::caretSkipsTheGuard()
{
    const QString bound = "😀 @a";
    // A leading emoji gets a zero-width space in front of it, so the display text has 6 units
    // where the bound text has 5. The caret at display position 6 must map back to 5.
    const QString display = TypographicReplacements::displayText(bound);
    QCOMPARE(MentionCompletion::caretLocation(TextRange{display.size(), 0}, display, bound), bound.size());
    // A range with a length is a selection, not a caret, so it has no location to complete at.
    QCOMPARE(MentionCompletion::caretLocation(TextRange{1, 2}, display, bound), std::nullopt);
    QCOMPARE(MentionCompletion::caretLocation(TextRange{}, display, bound), std::nullopt);
}

void MentionCompletionTest::filterMatchesNameLocalPartAndEmail_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed"); // e-mails, in the given order

    // An empty query matches everyone and keeps the order of the candidates.
    QTest::newRow("everyone") << "@" << QStringList{"ann@a.org", "bob.k@b.org", "cy@corp.net"};
    QTest::newRow("by display name") << "@Lee" << QStringList{"ann@a.org"};
    QTest::newRow("by local part") << "@bob" << QStringList{"bob.k@b.org"};
    QTest::newRow("by domain") << "@corp" << QStringList{"cy@corp.net"};
    QTest::newRow("no one") << "@zed" << QStringList{};
}

void MentionCompletionTest::filterMatchesNameLocalPartAndEmail()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);

    MentionCompletion completion;
    // One member has a name, one has none and one has a blank name, so matching must cope with all
    // three.
    completion.setCandidates({member("ann@a.org", "Ann Lee"), member("bob.k@b.org"), member("cy@corp.net", "  ")});
    completion.refresh(typed, typed, TextRange{typed.size(), 0});
    QStringList emails;
    for (const BoardUser& user : completion.filteredCandidates())
        emails << user.email;
    QCOMPARE(emails, listed);
    // An open token with no match shows no list.
    QCOMPARE(completion.isShowingSuggestions(), !listed.isEmpty());
}

void MentionCompletionTest::insertionReplacesTheToken_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("selection");

    QTest::newRow("at the end") << "ask @an" << 7 << "ask @ann.lee" << "ask @ann.lee" << 12;
    // The caret sits after "@an", yet "xx" goes as well, because the whole token is replaced. The
    // new caret is 8, right behind "@ann.lee".
    QTest::newRow("whole token replaced") << "@anxx then" << 3 << "@ann.lee then" << "@ann.lee then" << 8;
    QTest::newRow("rest normalised") << "a -> @a" << 7 << "a → @ann.lee" << "a → @ann.lee" << 12;
    QTest::newRow("after leading emoji") << "😀 @a" << 5 << "😀 @ann.lee" << "\u200B😀 @ann.lee" << 12;
}

void MentionCompletionTest::insertionReplacesTheToken()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, bound);
    QFETCH(QString, display);
    QFETCH(int, selection);

    const BoardUser ann = member("ann.lee@a.org", "Ann");
    MentionCompletion completion;
    completion.setCandidates({ann});
    const QString normalised = TypographicReplacements::normalize(text);
    const QString shown = TypographicReplacements::displayText(normalised);
    const qsizetype guard = shown.size() - normalised.size();
    // Moves the caret from the typed text to the display text. "a -> @a" shrinks from 7 to 6
    // units, so caret 7 becomes 6; "😀 @a" keeps its length but gains a guard, so 5 becomes 6. This
    // holds because the rows shorten nothing behind the caret.
    completion.refresh(normalised, shown, TextRange{caret - (text.size() - normalised.size()) + guard, 0});
    QVERIFY(completion.mentionState());

    const auto insertion = completion.insertMention(ann, normalised);
    QVERIFY(insertion);
    QCOMPARE(insertion->boundText, bound);
    QCOMPARE(insertion->editorText, display);
    QCOMPARE(insertion->selection, (TextRange{selection, 0}));
    QVERIFY(!completion.mentionState()); // the row closes
}

// The bound text handed over is not yet normalised: the typing rules shorten
// it in front of (or behind) the mention while it goes in.
void MentionCompletionTest::caretFollowsTheNormalisedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret"); // display units
    QTest::addColumn<QString>("bound");
    QTest::addColumn<int>("selection");

    QTest::newRow("arrow before") << "a -> @an" << 8 << "a → @ann.lee" << 12;
    // "(c)" and "..." each shrink to one character, leaving 13 bound units. The new leading © then
    // needs a guard the typed text did not have, so the caret ends at 14.
    QTest::newRow("two sequences before, then a guard") << "(c) x... @a" << 11 << "© x… @ann.lee" << 14;
    // The arrow shrinks behind the mention, so it must not move the caret: 8 is just the length of
    // "@ann.lee".
    QTest::newRow("sequence after") << "@a -> b" << 2 << "@ann.lee → b" << 8;
    // The caret starts at 9 because the display text already has a guard before its 8 typed units.
    // The result has 13 bound units plus the guard, which makes 14.
    QTest::newRow("behind the guard") << "😀 -> @a" << 9 << "😀 → @ann.lee" << 14;
}

void MentionCompletionTest::caretFollowsTheNormalisedText()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, bound);
    QFETCH(int, selection);

    const BoardUser ann = member("ann.lee@a.org", "Ann");
    MentionCompletion completion;
    completion.setCandidates({ann});
    completion.refresh(text, TypographicReplacements::displayText(text), TextRange{caret, 0});
    QVERIFY(completion.mentionState());

    // Nobody is hovered, so Return takes the highlighted member, here the only candidate.
    const auto insertion = completion.handleReturnKey(text);
    QVERIFY(insertion);
    QCOMPARE(insertion->boundText, bound);
    QCOMPARE(insertion->selection.location, qsizetype(selection));
    QCOMPARE(insertion->selection.length, qsizetype(0));
    QVERIFY(insertion->selection.location <= insertion->editorText.size());
    const qsizetype guard = insertion->editorText.size() - insertion->boundText.size();
    // The selection counts display units, so the guard is subtracted before cutting the bound
    // text: 14 - 1 = 13 in the last row.
    QVERIFY(insertion->boundText.left(selection - guard).endsWith(QStringLiteral("@ann.lee")));

    // The completed mention names the mention where it now stands, so the row
    // stays closed with the caret right after it.
    QVERIFY(completion.completedMention());
    const TextRange range = completion.completedMention()->range;
    QCOMPARE(insertion->boundText.mid(range.location, range.length), QStringLiteral("@ann.lee"));
    completion.refresh(insertion->boundText, insertion->editorText, insertion->selection);
    QVERIFY(!completion.mentionState());
}

void MentionCompletionTest::rowStaysClosedAfterCompletion()
{
    const BoardUser ann = member("ann@a.org");
    MentionCompletion completion;
    completion.setCandidates({ann});
    completion.refresh("@a", "@a", TextRange{2, 0});
    const auto insertion = completion.insertMention(ann, "@a");
    QCOMPARE(insertion->boundText, "@ann");

    // Feeding the result back in mimics the editor reporting its new text and caret. The caret
    // touches "@ann", which would otherwise count as a fresh token.
    completion.refresh(insertion->boundText, insertion->editorText, insertion->selection);
    QVERIFY(!completion.mentionState());
    QVERIFY(completion.completedMention());

    // Typing on changes the token: the row opens again with the longer query.
    completion.refresh("@annx", "@annx", TextRange{5, 0});
    // No candidate matches "annx", yet the state is open: it follows the token, not the number of
    // matches.
    QVERIFY(completion.mentionState());
    QCOMPARE(completion.mentionState()->query, "annx");
    QVERIFY(!completion.completedMention());
}

void MentionCompletionTest::returnInsertsTheHighlightedMember()
{
    const BoardUser ann = member("ann@a.org");
    const BoardUser anna = member("anna@a.org");
    MentionCompletion completion;
    completion.setCandidates({ann, anna});

    QVERIFY(!completion.handleReturnKey("plain")); // no token: Return makes a line break

    completion.refresh("@an", "@an", TextRange{3, 0});
    // With nobody hovered, the first match is highlighted; a hovered member takes its place.
    QCOMPARE(completion.highlightedUserId(), ann.userId);
    completion.setHoveredUserId(anna.userId);
    QCOMPARE(completion.highlightedUserId(), anna.userId);
    const auto insertion = completion.handleReturnKey("@an");
    QVERIFY(insertion);
    QCOMPARE(insertion->boundText, "@anna");

    // Moving to a new token forgets the hovered member.
    completion.setHoveredUserId(anna.userId);
    // The caret at 7 is behind the second @, a new token with an empty query.
    completion.refresh("@anna @", "@anna @", TextRange{7, 0});
    QCOMPARE(completion.hoveredUserId(), std::nullopt);

    // Without candidates nothing opens.
    completion.setCandidates({});
    // The same text opened the row earlier, so the empty candidate list alone keeps it closed.
    completion.refresh("@an", "@an", TextRange{3, 0});
    QVERIFY(!completion.mentionState());
}

void MentionCompletionTest::namesAndInitials_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");

    // Initials come from the first two words, not the first and last: "ann marie lee" gives AM.
    QTest::newRow("three words") << "x@a.org" << "ann marie lee" << "ann marie lee" << "AM";
    QTest::newRow("one word") << "x@a.org" << " ann " << "ann" << "A";
    // A blank name counts as no name, so the part before the @ is used for both the name and the
    // initial.
    QTest::newRow("blank name") << "bob@a.org" << "   " << "bob" << "B";
    QTest::newRow("empty email") << "" << "" << "" << "?";
}

void MentionCompletionTest::namesAndInitials()
{
    QFETCH(QString, email);
    QFETCH(QString, displayName);
    QFETCH(QString, name);
    QFETCH(QString, initials);
    const BoardUser user = member(email, displayName);
    QCOMPARE(MentionCompletion::mentionName(user), name);
    QCOMPARE(MentionCompletion::mentionInitials(user), initials);
}

void MentionCompletionTest::mentionCard_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");

    QTest::newRow("three words") << "x@a.org" << "ann marie lee" << "ann marie lee" << "AM";
    QTest::newRow("one word") << "x@a.org" << "ann" << "ann" << "A";
    // The card's initials differ from mentionInitials() when the name is missing: the address part
    // gives two letters, "bob.k" to BO, while a one-word display name still gives one.
    QTest::newRow("spaces only") << "bob.k@a.org" << "   " << "bob.k" << "BO";
}

void MentionCompletionTest::mentionCard()
{
    QFETCH(QString, email);
    QFETCH(QString, displayName);
    QFETCH(QString, name);
    QFETCH(QString, initials);
    const BoardUser user = member(email, displayName);
    QCOMPARE(MentionCard::displayName(user), name);
    QCOMPARE(MentionCard::initials(user), initials);
}

// No widgets are involved, so a main() without a GUI application is enough and the tests need no
// display.
QTEST_GUILESS_MAIN(MentionCompletionTest)
#include "MentionCompletionTest.moc"
