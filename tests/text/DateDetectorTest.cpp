/*
 * Checks which written dates and times turn into badges, and how a badge words them. One table
 * goes through TemporalFormatter and a StyledText, whose runs are turned back into plain text with
 * each badge in brackets; the other asks DateDetector directly, for one matched text at a time in
 * a given locale. Each slot reads its rows from the function of the same name ending in _data.
 */
#include "text/DateDetector.h"
#include "text/TemporalFormatter.h"

#include <QtTest>

using namespace pellor;

class DateDetectorTest : public QObject {
    Q_OBJECT

private slots:
    void badges_data();
    void badges();
    void badgeTextOfMatches_data();
    void badgeTextOfMatches();
};

void DateDetectorTest::badges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // the text with each badge written as [badge]

    QTest::newRow("dotted day first") << "on 12.03.2025" << "on [Mar 12, 2025]";
    QTest::newRow("slashed day first") << "12/03/2025" << "[Mar 12, 2025]";
    QTest::newRow("slashed small day") << "03/12/2025" << "[Dec 3, 2025]";
    // Slashes are read day first, so 31 would have to be the month; the text is left alone rather
    // than read again month first.
    QTest::newRow("middle must be a month") << "12/31/2025" << "12/31/2025";
    QTest::newRow("ordinal day month") << "3rd March 2025" << "[Mar 3, 2025]";
    QTest::newRow("month day ordinal comma") << "March 3rd, 2025" << "[Mar 3, 2025]";
    QTest::newRow("short month") << "Mar 3 2025" << "[Mar 3, 2025]";
    QTest::newRow("sept is not a month") << "Sept 3 2025" << "Sept 3 2025";
    QTest::newRow("iso") << "2025-03-12" << "[Mar 12, 2025]";
    QTest::newRow("year first slashes") << "2025/3/12" << "[Mar 12, 2025]";
    // Dashes make a date with the year first, as in the iso row, but not with the day first.
    QTest::newRow("day first dashes") << "12-03-2025" << "12-03-2025";
    QTest::newRow("24-hour time") << "at 14:30" << "at [2:30\u202FPM]";
    QTest::newRow("pm with space") << "2:30 pm" << "[2:30\u202FPM]";
    QTest::newRow("pm without space") << "2:30PM" << "[2:30\u202FPM]";
    QTest::newRow("24:00 is no time") << "24:00" << "24:00";
    QTest::newRow("date then time") << "12/03/2025 14:30" << "[Mar 12, 2025] [2:30\u202FPM]";
    QTest::newRow("no such day") << "31/02/2025" << "31/02/2025";
    QTest::newRow("twice") << "1.2.2025 and 1.2.2025" << "[Feb 1, 2025] and [Feb 1, 2025]";
    QTest::newRow("inside a word") << "v12.03.20255" << "v12.03.20255";
    QTest::newRow("plain numbers") << "call 555 1234" << "call 555 1234";
}

void DateDetectorTest::badges()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    StyledText styled(text);
    // The locale is fixed so that the expected texts don't depend on the machine's settings.
    TemporalFormatter(16, QLocale(QLocale::English, QLocale::UnitedStates)).applyTemporalBadges(styled);
    QString rendered;
    // A badge run gives its badge's text in place of the characters it covers, so "at 14:30" comes
    // back as "at [2:30 PM]".
    for (const StyledText::Run& run : styled.runs()) {
        if (run.attributes.badge)
            rendered += u'[' + run.attributes.badge->text + u']';
        else if (!run.attributes.baselineOffset) // the thin spaces around a badge
            rendered += styled.text().mid(run.start, run.length);
    }
    QCOMPARE(rendered, shown);
}

void DateDetectorTest::badgeTextOfMatches_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("matched");
    QTest::addColumn<QString>("badge");

    QTest::newRow("german date") << "de_DE" << "12.03.2025" << "12.03.2025";
    // The locale decides how the badge is written, not what is recognised: "2:30 pm" is understood
    // under German too.
    QTest::newRow("german time") << "de_DE" << "2:30 pm" << "14:30";
    QTest::newRow("british date") << "en_GB" << "March 3, 2025" << "3 Mar 2025";
    QTest::newRow("surrounding spaces") << "en_US" << "  14:30 " << "2:30\u202FPM";
    QTest::newRow("not a date") << "en_US" << "hello" << "";
    QTest::newRow("empty") << "en_US" << "  " << "";
}

void DateDetectorTest::badgeTextOfMatches()
{
    QFETCH(QString, locale);
    QFETCH(QString, matched);
    QFETCH(QString, badge);
    const auto text = DateDetector(QLocale(locale)).badgeText(matched);
    // No match becomes an empty string here, which is what the last two rows expect.
    QCOMPARE(text.value_or(QString()), badge);
}

QTEST_GUILESS_MAIN(DateDetectorTest)
#include "DateDetectorTest.moc"
