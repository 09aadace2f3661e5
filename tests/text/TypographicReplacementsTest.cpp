/*
 * Checks the replacement of typed sequences such as "->" by typographic characters, and the guard
 * character that the editor shows before a leading emoji. Some tests call TypographicReplacements
 * directly with whole texts, as a paste would bring them; others feed EditorTextModel one
 * character at a time, as a keyboard would. The model holds two forms of the text: the bound text
 * for the caller, without a leading guard, and the editor text for display, which may have one.
 * Selections count in the editor text, so a guard moves them by one.
 */
#include "text/EditorTextModel.h"
#include "text/TypographicReplacements.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace pellor;

namespace {

// A single UTF-16 unit, put in front of an expected text wherever the display should differ from
// the bound text.
const QChar zeroWidthGuard = TypographicReplacements::guard;

// Types the text one character (UTF-16 unit pair for astral ones) at a time at the caret.
EditorTextModel typed(const QString& text)
{
    EditorTextModel model;
    model.setBoundText(QString());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both halves of a surrogate pair go in together, so the model is not handed half an
        // emoji.
        const qsizetype size = text.at(i).isHighSurrogate() ? 2 : 1;
        // The caret is read again for each character, because the model may have moved it: after
        // "->" has become "→" it stands at 1, not 2.
        const TextRange caret = model.selection();
        // The character goes into the editor text, not the bound text, since the caret's offset
        // counts the guard.
        QString display = model.editorText();
        display.insert(caret.location, text.mid(i, size));
        model.setEditorText(display, TextRange{caret.location + size, 0});
        // Skips the second half of a pair just inserted; for a single unit this adds nothing.
        i += size - 1;
    }
    return model;
}

} // namespace

// The "_data" slots supply the rows for the tests of the same name, and the two names must stay in
// step.
class TypographicReplacementsTest : public QObject {
    Q_OBJECT

private slots:
    void typingAndPasting_data();
    void typingAndPasting();
    void protectedText_data();
    void protectedText();
    void emojiCharacters_data();
    void emojiCharacters();
    void guardRule_data();
    void guardRule();
    void guardFollowsTheFirstCharacter();
    void callerTextIsNormalisedBeforeTyping();
    void shiftSelection_data();
    void shiftSelection();
    void normalisingIsStable_data();
    void normalisingIsStable();
    void normalisingTwiceChangesNothing();
    void trackedOffsetsFollowTheText_data();
    void trackedOffsetsFollowTheText();
    void boundTextNeverStartsWithTheGuard_data();
    void boundTextNeverStartsWithTheGuard();
};

void TypographicReplacementsTest::typingAndPasting_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("whenTyped");
    QTest::addColumn<QString>("whenPasted");

    QTest::newRow("arrow") << "->" << "→" << "→";
    // Typing replaces a sequence as soon as it is complete: the second hyphen already gives "–",
    // and the third finds no pair. A paste sees all three at once and gives "—".
    QTest::newRow("three hyphens") << "---" << "–-" << "—";
    QTest::newRow("two hyphens and >") << "-->" << "–>" << "-→";
    // For pasted text the arrow goes before the dashes: "--->" first loses its last two characters
    // to "→", and the two hyphens left become "–". Taking three hyphens first would give "—>".
    QTest::newRow("three hyphens and >") << "--->" << "–→" << "–→";
    QTest::newRow("< and two hyphens") << "<--" << "←-" << "←-";
    // Typed, "<-" is complete first and leaves ">" over. Pasted, "->" is replaced before "<-" and
    // leaves "<" over.
    QTest::newRow("<->") << "<->" << "←>" << "<→";
    QTest::newRow("<=>") << "<=>" << "⇐>" << "<⇒";
    QTest::newRow("four full stops") << "...." << "…." << "….";
    QTest::newRow("symbols") << "(c) (r) (tm) +- != >=" << "© ® ™ ± ≠ ≥" << "© ® ™ ± ≠ ≥";
    QTest::newRow("upper case stays") << "(C) (TM)" << "(C) (TM)" << "(C) (TM)";
    QTest::newRow("fractions alone") << "1/4 cup, 3/4 done" << "¼ cup, ¾ done" << "¼ cup, ¾ done";
    // "1/4" is part of this date, but the digit in front of it prevents the fraction.
    QTest::newRow("date survives") << "11/4/2025" << "11/4/2025" << "11/4/2025";
    QTest::newRow("digits around") << "11/45" << "11/45" << "11/45";
    QTest::newRow("arrow caret") << "a->b" << "a→b" << "a→b";
}

void TypographicReplacementsTest::typingAndPasting()
{
    QFETCH(QString, input);
    QFETCH(QString, whenTyped);
    QFETCH(QString, whenPasted);

    const EditorTextModel model = typed(input);
    QCOMPARE(model.boundText(), whenTyped);
    // The caret sits right after the last character (the display may carry the guard).
    QCOMPARE(model.selection(), (TextRange{model.editorText().size(), 0}));
    // The same input in a single pass, as a paste would bring it.
    QCOMPARE(TypographicReplacements::normalize(input), whenPasted);
}

void TypographicReplacementsTest::protectedText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Protection ends with the link: the hyphens and full stops inside the address stay, while the
    // arrow after the space is replaced.
    QTest::newRow("url") << "see https://x.org/a--b...c -> ok" << "see https://x.org/a--b...c → ok";
    // The label in square brackets is ordinary text and changes; only the target is protected.
    QTest::newRow("link target") << "[a--b](https://x.org/a--b)" << "[a–b](https://x.org/a--b)";
    QTest::newRow("bare domain path") << "docs.example.com/a--b" << "docs.example.com/a--b";
    QTest::newRow("code span") << "`a->b` -> c" << "`a->b` → c";
    // A code span is protected from its opening tick on, so code is left alone while its closing
    // tick has not been typed yet.
    QTest::newRow("open code span") << "`a->b" << "`a->b";
    QTest::newRow("fenced code") << "```\nx -> y\n```\nz -> w" << "```\nx -> y\n```\nz → w";
    QTest::newRow("mention") << "@ann--lee -> done" << "@ann--lee → done";
    QTest::newRow("email") << "a--b@example.com" << "a--b@example.com";
}

void TypographicReplacementsTest::protectedText()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(TypographicReplacements::normalize(input), expected);
}

void TypographicReplacementsTest::emojiCharacters_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<bool>("emoji");

    QTest::newRow("grinning face") << "😀" << true;
    // The digit with U+FE0F and U+20E3 forms one keycap character. The bare digit further down is
    // no emoji, although the bare number sign is.
    QTest::newRow("keycap one") << "1\uFE0F\u20E3" << true;
    QTest::newRow("number sign") << "#" << true;
    QTest::newRow("copyright") << "©" << true;
    QTest::newRow("trade mark") << "™" << true;
    // A flag is two code points and four UTF-16 units, so the function takes a string rather than
    // a single character.
    QTest::newRow("flag") << "🇩🇪" << true;
    QTest::newRow("digit") << "1" << false;
    QTest::newRow("letter") << "a" << false;
    // The arrow produced by a replacement is no emoji, so a text starting with it needs no guard.
    QTest::newRow("arrow") << "→" << false;
}

void TypographicReplacementsTest::emojiCharacters()
{
    QFETCH(QString, character);
    QFETCH(bool, emoji);
    QCOMPARE(TypographicReplacements::isEmojiCharacter(character), emoji);
}

void TypographicReplacementsTest::guardRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("display");

    QTest::newRow("leading emoji") << "😀 hi" << zeroWidthGuard + QString("😀 hi");
    QTest::newRow("leading copyright") << "© 2025" << zeroWidthGuard + QString("© 2025");
    QTest::newRow("emoji in the middle") << "hi 😀" << "hi 😀";
    // A guard already in place is not doubled, so display text can pass through the rule again
    // unchanged.
    QTest::newRow("guard before emoji kept") << zeroWidthGuard + QString("😀") << zeroWidthGuard + QString("😀");
    QTest::newRow("guard before text dropped") << zeroWidthGuard + QString("hi") << "hi";
    // A guard with nothing behind it goes too, otherwise an editor that looks empty would still
    // hold a character.
    QTest::newRow("guard alone") << QString(zeroWidthGuard) << "";
    QTest::newRow("empty") << "" << "";
}

void TypographicReplacementsTest::guardRule()
{
    QFETCH(QString, text);
    QFETCH(QString, display);
    QCOMPARE(TypographicReplacements::displayText(text), display);
}

void TypographicReplacementsTest::guardFollowsTheFirstCharacter()
{
    // Typing an emoji at the start adds the guard; the bound text never sees it.
    EditorTextModel model = typed("😀");
    QCOMPARE(model.editorText(), zeroWidthGuard + QString("😀"));
    QCOMPARE(model.boundText(), "😀");
    // One unit for the guard and two for the emoji.
    QCOMPARE(model.selection(), (TextRange{3, 0}));

    // Deleting the emoji removes the guard and the caret stays at the start.
    model.setEditorText(QString(zeroWidthGuard), TextRange{1, 0});
    QCOMPARE(model.editorText(), "");
    QCOMPARE(model.boundText(), "");
    QCOMPARE(model.selection(), (TextRange{0, 0}));

    // "(c)" typed at the start becomes "©", which needs the guard too.
    model = typed("(c)");
    QCOMPARE(model.editorText(), zeroWidthGuard + QString("©"));
    // One unit for the guard and one for "©", although three characters were typed.
    QCOMPARE(model.selection(), (TextRange{2, 0}));
}

void TypographicReplacementsTest::callerTextIsNormalisedBeforeTyping()
{
    EditorTextModel model;
    // In each of the three calls here the text passed in differs from the bound text that results.
    QVERIFY(model.setBoundText("a -> b"));
    QCOMPARE(model.boundText(), "a → b");
    // A guard at the start of the caller's text leaves the bound text; the
    // display keeps one only in front of an emoji.
    QVERIFY(model.setBoundText(zeroWidthGuard + QString("plain")));
    QCOMPARE(model.boundText(), "plain");
    QCOMPARE(model.editorText(), "plain");
    QVERIFY(model.setBoundText(zeroWidthGuard + QString("😀")));
    QCOMPARE(model.boundText(), "😀");
    QCOMPARE(model.editorText(), zeroWidthGuard + QString("😀"));
}

void TypographicReplacementsTest::shiftSelection_data()
{
    QTest::addColumn<TextRange>("selection");
    // The column type has to match the streamed value exactly, which is why the rows write
    // qsizetype(-1) and not a plain -1.
    QTest::addColumn<qsizetype>("delta");
    QTest::addColumn<QString>("display");
    QTest::addColumn<TextRange>("expected");

    QTest::newRow("no change") << TextRange{3, 0} << qsizetype(0) << "abc" << TextRange{3, 0};
    // The default range stands for no selection and comes back as it is, even with a delta of 2.
    QTest::newRow("no selection") << TextRange{} << qsizetype(2) << "abc" << TextRange{};
    QTest::newRow("shrinks") << TextRange{3, 0} << qsizetype(-1) << "ab" << TextRange{2, 0};
    QTest::newRow("clamped at start") << TextRange{0, 0} << qsizetype(-1) << "" << TextRange{0, 0};
    // 2 + 5 = 7 lies past the end of "abc", so the caret stops at 3.
    QTest::newRow("clamped at end") << TextRange{2, 0} << qsizetype(5) << "abc" << TextRange{3, 0};
    // The range 1 to 5 moves to 0 to 4, and its end is then cut to the three units of the new
    // text.
    QTest::newRow("selection cut back") << TextRange{1, 4} << qsizetype(-1) << "abc" << TextRange{0, 3};
}

void TypographicReplacementsTest::shiftSelection()
{
    QFETCH(TextRange, selection);
    QFETCH(qsizetype, delta);
    QFETCH(QString, display);
    QFETCH(TextRange, expected);
    QCOMPARE(TypographicReplacements::shiftSelection(selection, delta, display), expected);
}


void TypographicReplacementsTest::normalisingIsStable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised");
    // A replacement next to a link must not change which links the next pass finds.
    QTest::newRow("arrow between two links") << "http://a.com->,ftp://e.com/a...b"
                                             << "http://a.com→,ftp://e.com/a...b";
    // The full stops after the host belong to the sentence, not to the link, so they are replaced.
    QTest::newRow("ellipsis after a host") << "see http://x.com... then a--b" << "see http://x.com… then a–b";
    // The leading hyphens are outside the domain and change, while the full stops in its path
    // stay.
    QTest::newRow("dash before a domain") << "--a.com/x...y" << "–a.com/x…y";
    QTest::newRow("arrow into a link") << "go->https://x.org/a--b" << "go→https://x.org/a--b";
}

void TypographicReplacementsTest::normalisingIsStable()
{
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    QCOMPARE(TypographicReplacements::normalize(text), normalised);
    // The result goes in again and must come back unchanged.
    QCOMPARE(TypographicReplacements::normalize(normalised), normalised);
}

// The model normalises the text its caller sets, so text that has already been through it can
// arrive again. It would drift with each round trip if a second pass could still change it.
void TypographicReplacementsTest::normalisingTwiceChangesNothing()
{
    // Random texts made of the pieces the rules look at: sequences, link
    // parts, code ticks, mentions and fraction digits.
    const QStringList pieces{"->", "<-", "=>", "<=", "-", "--", ".", "...", "(c)", "(tm)", "1/4", "3/4", "+-",
                             "!=", ">=", ">", "<", "http://", "https://", "ftp://", "www.", "a.com", "e.org/",
                             "x", "1", "/", ",", " ", "\n", "`", "```", "@ann", "@", "](", "[", ")", "mailto:",
                             "b@c.de", "\u2192", "\u2026", "\u2013", "?q=", "#"};
    // The fixed seed gives the same texts in every run, so a failure can be repeated.
    QRandomGenerator random(20251214);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        // bounded(14) gives 0 to 13, so a text has 1 to 14 pieces and is not empty.
        const int count = 1 + int(random.bounded(14));
        for (int i = 0; i < count; ++i)
            text += pieces.at(int(random.bounded(qsizetype(pieces.size()))));
        const QString once = TypographicReplacements::normalize(text);
        const QString twice = TypographicReplacements::normalize(once);
        // The message shows the source and both results, which is enough to turn a failure into a
        // row of the stability table above.
        if (twice != once)
            QFAIL(qPrintable(QStringLiteral("\"%1\" -> \"%2\" -> \"%3\"").arg(text, once, twice)));
    }
}

void TypographicReplacementsTest::trackedOffsetsFollowTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qsizetype>>("offsets");
    QTest::addColumn<QString>("normalised");
    QTest::addColumn<QList<qsizetype>>("moved");
    QTest::newRow("untouched") << "abc" << QList<qsizetype>{0, 3} << "abc" << QList<qsizetype>{0, 3};
    // "->" shrinks by one unit, so offsets behind it move back by one: "b" from 5 to 4, and the
    // end from 6 to 5.
    QTest::newRow("shortened before") << "a -> b" << QList<qsizetype>{5, 6} << "a → b" << QList<qsizetype>{4, 5};
    // An offset at the start of a sequence stays. One inside it has no counterpart and moves to
    // the end of the replacement, so 2 stays 2 and meets the offset of "b", which comes from 4.
    QTest::newRow("inside a sequence") << "a...b" << QList<qsizetype>{1, 2, 4} << "a…b" << QList<qsizetype>{1, 2, 2};
    // The shifts add up over all replacements: two units for "(c)", one for "--" and three for
    // "(tm)" take the "!" from 11 to 5.
    QTest::newRow("several tables") << "(c) -- (tm)!" << QList<qsizetype>{11, 12} << "© – ™!" << QList<qsizetype>{5, 6};
    // Offset 7 is the start of the second arrow and stays; the first arrow is code and moves
    // nothing.
    QTest::newRow("inside protected code") << "`a->b` -> c" << QList<qsizetype>{3, 7, 11}
                                           << "`a->b` → c" << QList<qsizetype>{3, 7, 10};
}

void TypographicReplacementsTest::trackedOffsetsFollowTheText()
{
    QFETCH(QString, text);
    QFETCH(QList<qsizetype>, offsets);
    QFETCH(QString, normalised);
    QFETCH(QList<qsizetype>, moved);
    // This form rewrites the offsets in place, so they can be compared only after the call.
    QCOMPARE(TypographicReplacements::normalize(text, offsets), normalised);
    QCOMPARE(offsets, moved);
}

void TypographicReplacementsTest::boundTextNeverStartsWithTheGuard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QString>("display");
    const QString g(zeroWidthGuard);
    QTest::newRow("one guard") << g + "o" << "o" << "o";
    // All leading guards are removed, not just the first; before an emoji the display then gets
    // exactly one back.
    QTest::newRow("two guards") << g + g + "o" << "o" << "o";
    QTest::newRow("three guards before an emoji") << g + g + g + "😀" << "😀" << g + "😀";
    QTest::newRow("guards only") << g + g << "" << "";
    // Only guards at the start are dropped. One further in is part of the text and stays in both
    // forms.
    QTest::newRow("guard inside stays") << "a" + g + "b" << "a" + g + "b" << "a" + g + "b";
}

void TypographicReplacementsTest::boundTextNeverStartsWithTheGuard()
{
    QFETCH(QString, text);
    QFETCH(QString, bound);
    QFETCH(QString, display);

    EditorTextModel fromCaller;
    fromCaller.setBoundText(text);
    QCOMPARE(fromCaller.boundText(), bound);
    QCOMPARE(fromCaller.editorText(), display);

    // The same text arriving as an edit of the text view (a paste).
    EditorTextModel fromView;
    // The caret is given at the end of the text as pasted, which may lie past the end of what the
    // model keeps.
    fromView.setEditorText(text, TextRange{text.size(), 0});
    QCOMPARE(fromView.boundText(), bound);
    QCOMPARE(fromView.editorText(), display);
    // For the row with two guards alone, the caret arrives at 2 while the display is empty, so it
    // must be pulled back into the text.
    QVERIFY(fromView.selection().location <= display.size());
}

// Creates only a core application, so tests added here cannot use fonts or widgets.
QTEST_GUILESS_MAIN(TypographicReplacementsTest)
#include "TypographicReplacementsTest.moc"
