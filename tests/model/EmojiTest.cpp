/*
 * Checks which strings containsEmoji reports as holding an emoji. The rows mark the border between
 * symbols that count, wherever they stand in the text, and ordinary characters that do not.
 */
#include "model/Emoji.h"

#include <QTest>

class EmojiTest : public QObject {
    Q_OBJECT
private slots:
    void containsEmoji_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("plain ascii") << QStringLiteral("Groceries 42") << false;
        // Unicode gives these characters the emoji property as well, so they need to be excluded
        // or any number would count.
        QTest::newRow("ascii with emoji property") << QStringLiteral("#*0123456789") << false;
        QTest::newRow("presentation emoji") << QStringLiteral("🚀") << true;
        // Counts even without a variation selector asking for the emoji form.
        QTest::newRow("text-style emoji above ascii") << QStringLiteral("\u2764") << true;
        QTest::newRow("copyright sign") << QStringLiteral("\u00A9") << true;
        QTest::newRow("emoji after text") << QStringLiteral("Trip ✈️") << true;
        QTest::newRow("flag") << QStringLiteral("🇫🇷") << true;
        QTest::newRow("accented letters") << QStringLiteral("Café naïve") << false;
        QTest::newRow("cjk") << QStringLiteral("日本語") << false;
        // Neither the digit nor the combining keycap counts by itself, so the pair does not
        // either.
        QTest::newRow("lone keycap combiner") << QStringLiteral("1\u20E3") << false;
    }
    void containsEmoji()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(pellor::containsEmoji(text), expected);
    }
};

QTEST_GUILESS_MAIN(EmojiTest)
#include "EmojiTest.moc"
