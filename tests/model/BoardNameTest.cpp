/*
 * Pins down how a board name and its leading emoji are split, joined, limited and edited in a text
 * field. A full name is one string, the emoji, a space and then the text; splitLeadingEmoji takes
 * it apart and joinEmoji puts it together. limitName and applyFieldEdit hold the pair to a length
 * counted in characters as a reader sees them, not in UTF-16 units. detectPrependedEmoji compares
 * a field's old and new text to find an inserted emoji.
 */
#include "model/BoardName.h"

#include <QTest>

using pellor::BoardName;

namespace {

using Emoji = std::optional<QString>;

// Each sample is one character to a reader but several UTF-16 units: rocket has 2, flag 4, family
// 8, thumbSkinTone 4, keycapOne 3 and eAcuteDecomposed 2. Code that cuts or counts by unit would
// break them.
const QString rocket = QStringLiteral("🚀");
const QString flag = QStringLiteral("🇫🇷");
const QString family = QStringLiteral("👨\u200D👩\u200D👧"); // joined with ZWJ
const QString thumbSkinTone = QStringLiteral("👍🏽");
const QString keycapOne = QStringLiteral("1\uFE0F\u20E3");
const QString eAcuteDecomposed = QStringLiteral("e\u0301");

// Counts copies of character, which may itself span several units; a count of zero or less gives
// an empty string.
QString repeated(const QString& character, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += character;
    return text;
}

} // namespace

class BoardNameTest : public QObject {
    Q_OBJECT
private slots:
    void splitLeadingEmoji_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Emoji>("emoji");
        QTest::addColumn<QString>("rest");
        QTest::newRow("emoji and spaces") << rocket + "   Launch" << Emoji(rocket) << "Launch";
        // Plain spaces after the emoji are dropped, but a tab belongs to the rest of the name.
        QTest::newRow("tab after emoji stays") << rocket + "\tLaunch" << Emoji(rocket) << "\tLaunch";
        QTest::newRow("trailing spaces stay") << rocket + " Launch  " << Emoji(rocket) << "Launch  ";
        QTest::newRow("letter first") << "Launch " + rocket << Emoji() << "Launch " + rocket;
        QTest::newRow("empty") << "" << Emoji() << "";
        QTest::newRow("copyright sign") << QString::fromUtf8("© Corp") << Emoji(QString::fromUtf8("©")) << "Corp";
        QTest::newRow("emoji alone") << rocket << Emoji(rocket) << "";
        QTest::newRow("flag whole") << flag + " Paris" << Emoji(flag) << "Paris";
        QTest::newRow("zwj family whole") << family + " Home" << Emoji(family) << "Home";
        QTest::newRow("skin tone whole") << thumbSkinTone + "Good" << Emoji(thumbSkinTone) << "Good";
        // The keycap sequence begins with an ordinary digit, so the name is left whole, just as
        // with a plain digit in front.
        QTest::newRow("keycap is no emoji") << keycapOne + " First" << Emoji() << keycapOne + " First";
        QTest::newRow("digit first") << "1 First" << Emoji() << "1 First";
        QTest::newRow("combining mark") << eAcuteDecomposed + "t" << Emoji() << eAcuteDecomposed + "t";
    }
    void splitLeadingEmoji()
    {
        QFETCH(QString, name);
        QFETCH(Emoji, emoji);
        QFETCH(QString, rest);
        QCOMPARE(BoardName::splitLeadingEmoji(name), (BoardName::Parts{emoji, rest}));
    }

    void joinEmoji_data()
    {
        QTest::addColumn<Emoji>("emoji");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("joined");
        QTest::newRow("trims the name") << Emoji(rocket) << "  Launch \n" << rocket + " Launch";
        // With nothing left after trimming, the emoji stands alone, without a separating space.
        QTest::newRow("blank name") << Emoji(rocket) << "   " << rocket;
        QTest::newRow("no emoji") << Emoji() << "\tLaunch  " << "Launch";
        // An empty emoji counts as none; otherwise the result would begin with a stray space.
        QTest::newRow("empty emoji") << Emoji("") << "Launch" << "Launch";
        QTest::newRow("emoji used unchanged") << Emoji(" " + rocket) << "Launch" << " " + rocket + " Launch";
        // Trimming covers Unicode white space too, here a no-break space in front and an em space
        // behind.
        QTest::newRow("no-break space trimmed") << Emoji(flag) << "\u00A0Paris\u2003" << flag + " Paris";
    }
    void joinEmoji()
    {
        QFETCH(Emoji, emoji);
        QFETCH(QString, name);
        QFETCH(QString, joined);
        QCOMPARE(BoardName::joinEmoji(emoji, name), joined);
    }

    void limitName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Emoji>("emoji");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("limited");
        const QString nineteen = repeated("a", 19);
        // The emoji and its separating space take 2 of the 20 characters, so 18 of the 19 letters
        // stay.
        QTest::newRow("emoji and 19 letters") << nineteen << Emoji(rocket) << 20 << repeated("a", 18);
        QTest::newRow("25 letters, no emoji") << repeated("b", 25) << Emoji() << 20 << repeated("b", 20);
        QTest::newRow("fits") << nineteen << Emoji() << 20 << nineteen;
        QTest::newRow("zero limit") << "abc" << Emoji(rocket) << 0 << "";
        QTest::newRow("negative limit") << "abc" << Emoji() << -1 << "";
        // The length is judged without outer white space: 18 letters fit into 20, so all 26
        // characters are kept as they are.
        QTest::newRow("outer white space never too long")
            << "   " + repeated("c", 18) + "     " << Emoji() << 20 << "   " + repeated("c", 18) + "     ";
        // The trimmed length of 25 is too long, and the cut then counts from the very start: 3
        // spaces and 17 letters make 20.
        QTest::newRow("cut counts leading white space") << "   " + repeated("d", 25) << Emoji() << 20 << "   " + repeated("d", 17);
        QTest::newRow("flags count one each") << repeated(flag, 25) << Emoji() << 20 << repeated(flag, 20);
        QTest::newRow("family emoji counts one") << repeated("e", 19) << Emoji(family) << 20 << repeated("e", 18);
        QTest::newRow("combining marks stay with their letter")
            << repeated(eAcuteDecomposed, 22) << Emoji() << 20 << repeated(eAcuteDecomposed, 20);
        // The emoji and space need 2 characters, more than the limit of 1, so the name is emptied.
        QTest::newRow("no room left") << "ab" << Emoji(rocket) << 1 << "";
        QTest::newRow("emoji alone fits") << "" << Emoji(rocket) << 1 << "";
    }
    void limitName()
    {
        QFETCH(QString, name);
        QFETCH(Emoji, emoji);
        QFETCH(int, maxLength);
        QFETCH(QString, limited);
        // The name is shortened in place, which is why the argument itself is compared afterwards.
        BoardName::limitName(name, emoji, maxLength);
        QCOMPARE(name, limited);
    }

    void detectPrependedEmoji_data()
    {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<Emoji>("emoji");
        QTest::newRow("emoji in front") << "abc" << rocket + "abc" << Emoji(rocket);
        // Despite the function's name, the position does not matter: one emoji added anywhere is
        // reported.
        QTest::newRow("emoji in the middle") << "abc" << "ab" + rocket + "c" << Emoji(rocket);
        QTest::newRow("emoji at the end") << "abc" << "abc" + rocket << Emoji(rocket);
        QTest::newRow("letter in front") << "abc" << "xabc" << Emoji();
        QTest::newRow("flag in front") << "abc" << flag + "abc" << Emoji(flag);
        QTest::newRow("into an empty field") << "" << family << Emoji(family);
        // The text shrinks from nine characters to one here, yet a field that now holds a single
        // emoji still counts as an emoji entry.
        QTest::newRow("field replaced by one emoji") << "long name" << rocket << Emoji(rocket);
        QTest::newRow("field replaced by one letter") << "long name" << "x" << Emoji();
        QTest::newRow("deletion") << "abc" << "ab" << Emoji();
        // One character was swapped and none added, three before and three after, so nothing is
        // reported.
        QTest::newRow("replacement of same length") << "abc" << "a" + rocket + "c" << Emoji();
        // The old text spells the accented letter with a combining mark and the new one as a
        // single code point. They have to match, or the rocket would not be seen as the only
        // addition.
        QTest::newRow("canonically equal characters match")
            << eAcuteDecomposed + "x" << QStringLiteral("\u00E9") + rocket + "x" << Emoji(rocket);
        QTest::newRow("keycap typed") << "abc" << keycapOne + "abc" << Emoji();
    }
    void detectPrependedEmoji()
    {
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(Emoji, emoji);
        QCOMPARE(BoardName::detectPrependedEmoji(oldText, newText), emoji);
    }

    void fieldEdit_data()
    {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<Emoji>("emoji");
        QTest::addColumn<bool>("awaitingPalette");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Emoji>("newEmoji");
        QTest::addColumn<bool>("rewrite");
        QTest::newRow("plain typing") << "Hom" << "Home" << Emoji() << false << "Home" << Emoji() << false;
        // While a palette emoji is awaited, an inserted emoji is taken out wherever it landed, and
        // the text around it closes up again.
        QTest::newRow("palette emoji leaves the field")
            << "Home" << "Ho" + rocket + "me" << Emoji() << true << "Home" << Emoji(rocket) << true;
        QTest::newRow("palette emoji replaces the old one")
            << "Home" << rocket + "Home" << Emoji(flag) << true << "Home" << Emoji(rocket) << true;
        // Without the palette, only an emoji at the start moves out, along with the space behind
        // it.
        QTest::newRow("typed leading emoji moves out")
            << "" << rocket + " Home" << Emoji() << false << "Home" << Emoji(rocket) << true;
        QTest::newRow("mid-text emoji stays without the palette")
            << "Home" << "Ho" + rocket + "me" << Emoji() << false << "Ho" + rocket + "me" << Emoji() << false;
        // The emoji and its space leave room for 18 letters, so the 19th is dropped and the field
        // has to be written back.
        QTest::newRow("held to the limit beside the emoji")
            << repeated("a", 18) << repeated("a", 19) << Emoji(rocket) << false << repeated("a", 18) << Emoji(rocket) << true;
        QTest::newRow("pasted long name cut")
            << "" << repeated("b", 30) << Emoji() << false << repeated("b", 20) << Emoji() << true;
        // A lone high surrogate is not valid text, so it is replaced by U+FFFD and the field is
        // rewritten.
        QTest::newRow("pasted half of a surrogate pair")
            << "Ho" << "Ho" + QString(QChar(0xD83D)) + "me" << Emoji() << false << "Ho\uFFFDme" << Emoji() << true;
    }
    void fieldEdit()
    {
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(Emoji, emoji);
        QFETCH(bool, awaitingPalette);
        QFETCH(QString, text);
        QFETCH(Emoji, newEmoji);
        QFETCH(bool, rewrite);
        const BoardName::FieldEdit edit = BoardName::applyFieldEdit(oldText, newText, emoji, awaitingPalette);
        QCOMPARE(edit.text, text);
        QCOMPARE(edit.emoji, newEmoji);
        // In these rows rewrite is set exactly when the resulting text differs from what the field
        // now shows.
        QCOMPARE(edit.rewrite, rewrite);
        // The wait for a palette emoji ends with the edit, whether or not one was found.
        QVERIFY(!edit.awaitingPaletteEmoji);
        // The joined name is empty only when both text and emoji are missing; an emoji alone makes
        // a name.
        QCOMPARE(BoardName::joinEmoji(edit.emoji, edit.text).isEmpty(), text.isEmpty() && !newEmoji);
    }
};

QTEST_GUILESS_MAIN(BoardNameTest)
#include "BoardNameTest.moc"
