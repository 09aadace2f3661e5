/*
 * Checks WireDate::parse and WireDate::format around one wire form: date, capital T, time to the
 * second, then Z or an offset as +hh:mm when read, and Z when written. Two tables drive the
 * functions separately, and accepted texts are also written and read again. The last test runs
 * both functions from several threads at once.
 */
#include "model/WireDate.h"

#include <QTest>
#include <QTimeZone>

#include <thread>
#include <vector>

using pellor::WireDate;

namespace {

QDateTime utc(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

} // namespace

class WireDateTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: refused
        // A default QDateTime is invalid, and parse() compares isValid() with has_value(), so a
        // row that ends in this expects no value at all.
        const QDateTime refused;
        QTest::newRow("utc") << "2025-03-01T10:00:00Z" << utc(2025, 3, 1, 10, 0, 0);
        QTest::newRow("positive offset") << "2025-03-01T12:00:00+02:00" << utc(2025, 3, 1, 10, 0, 0);
        // 21:30 at two and a half hours behind UTC is 24:00 UTC, which is midnight of 1 March
        // because 2025 has no 29 February.
        QTest::newRow("negative offset over midnight") << "2025-02-28T21:30:00-02:30" << utc(2025, 3, 1, 0, 0, 0);
        QTest::newRow("zero offset") << "2025-03-01T10:00:00+00:00" << utc(2025, 3, 1, 10, 0, 0);
        QTest::newRow("leap day") << "2024-02-29T23:59:59Z" << utc(2024, 2, 29, 23, 59, 59);
        QTest::newRow("fractional seconds") << "2025-03-01T10:00:00.123Z" << refused;
        QTest::newRow("no zone") << "2025-03-01T10:00:00" << refused;
        QTest::newRow("date only") << "2025-03-01" << refused;
        QTest::newRow("lower-case separator") << "2025-03-01t10:00:00Z" << refused;
        QTest::newRow("lower-case zone") << "2025-03-01T10:00:00z" << refused;
        QTest::newRow("space for T") << "2025-03-01 10:00:00Z" << refused;
        QTest::newRow("compact offset") << "2025-03-01T10:00:00+0200" << refused;
        QTest::newRow("hour-only offset") << "2025-03-01T10:00:00+02" << refused;
        QTest::newRow("no seconds") << "2025-03-01T10:00Z" << refused;
        QTest::newRow("surrounding space") << " 2025-03-01T10:00:00Z" << refused;
        QTest::newRow("trailing text") << "2025-03-01T10:00:00Zx" << refused;
        QTest::newRow("not a day of that month") << "2025-02-30T10:00:00Z" << refused;
        QTest::newRow("hour 24") << "2025-03-01T24:00:00Z" << refused;
        QTest::newRow("second 60") << "2025-03-01T10:00:60Z" << refused;
        QTest::newRow("offset hour 24") << "2025-03-01T10:00:00+24:00" << refused;
        QTest::newRow("signed year") << "+2025-03-01T10:00:00Z" << refused;
        // The last digit of the day is Arabic-Indic, a digit to Unicode but not one of the wire
        // form.
        QTest::newRow("non-ascii digit") << QString::fromUtf8("2025-03-0١T10:00:00Z") << refused;
        QTest::newRow("empty") << "" << refused;
        QTest::newRow("first second of year 1") << "0001-01-01T00:00:00Z" << utc(1, 1, 1, 0, 0, 0);
        // 01:00 less one hour is 00:00 on the first day of year 1, the earliest instant taken.
        QTest::newRow("offset back into year 1") << "0001-01-01T01:00:00+01:00" << utc(1, 1, 1, 0, 0, 0);
        // The written date lies in year 1, but less one hour it is 23:00 of the day before. The
        // limits hold for the instant in UTC, not for the date as written.
        QTest::newRow("offset before year 1") << "0001-01-01T00:00:00+01:00" << refused;
        // 00:29:59 less 30 minutes is one second before year 1, so the minutes of the offset count
        // as well.
        QTest::newRow("offset before year 1, minutes") << "0001-01-01T00:29:59+00:30" << refused;
        QTest::newRow("last second of year 9999") << "9999-12-31T22:59:59-01:00" << utc(9999, 12, 31, 23, 59, 59);
        // 23:00 plus one hour is the first instant of year 10000, which no longer fits four
        // digits.
        QTest::newRow("offset past year 9999") << "9999-12-31T23:00:00-01:00" << refused;
        QTest::newRow("year 0") << "0000-06-01T00:00:00Z" << refused;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = WireDate::parse(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(*parsed, expected);
            // QDateTime compares instants whatever their time zone, so the line above would also
            // pass for a local time; the UTC form needs its own check.
            QCOMPARE(parsed->timeSpec(), Qt::UTC);
            // Whatever is read can be written back in the one form and read again.
            const QString written = WireDate::format(*parsed);
            // Ten characters of date, the T, eight of time and the Z.
            QCOMPARE(written.size(), 20);
            QCOMPARE(WireDate::parse(written), parsed);
        }
    }

    void format_data()
    {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("text");
        QTest::newRow("utc") << utc(2025, 3, 1, 10, 30, 0) << "2025-03-01T10:30:00Z";
        QTest::newRow("sub-second part dropped, not rounded") << utc(2025, 3, 1, 10, 30, 0, 999) << "2025-03-01T10:30:00Z";
        // Tokyo is nine hours ahead: 09:05:07.640 becomes 00:05:07, and the milliseconds are
        // dropped.
        QTest::newRow("east of utc")
            << QDateTime(QDate(2025, 3, 1), QTime(9, 5, 7, 640), QTimeZone("Asia/Tokyo")) << "2025-03-01T00:05:07Z";
        // New York is five hours behind UTC on this date, so 22:00 becomes 03:00 of the next day.
        QTest::newRow("west of utc, day changes")
            << QDateTime(QDate(2025, 3, 1), QTime(22, 0, 0), QTimeZone("America/New_York")) << "2025-03-02T03:00:00Z";
        QTest::newRow("fixed offset") << QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::OffsetFromUTC, 7200)
                                      << "2025-03-01T10:00:00Z";
        QTest::newRow("small year padded") << utc(812, 1, 2, 3, 4, 5) << "0812-01-02T03:04:05Z";
        // An invalid instant gives an empty text, which parse refuses in turn.
        QTest::newRow("invalid") << QDateTime() << "";
    }
    void format()
    {
        QFETCH(QDateTime, instant);
        QFETCH(QString, text);
        QCOMPARE(WireDate::format(instant), text);
    }

    void formattedTextParsesBackToTheWholeSecond()
    {
        // Half a second before the new year: rounding up would carry into 2026 and change each
        // part of the text.
        const QDateTime instant = utc(2025, 12, 31, 23, 59, 59, 500);
        QCOMPARE(WireDate::parse(WireDate::format(instant)), utc(2025, 12, 31, 23, 59, 59));
    }

    // The sync decoder and the request builders use the same functions from
    // other threads while the main thread does.
    void isSafeFromManyThreads()
    {
        std::vector<std::thread> threads;
        std::atomic<int> mismatches = 0;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t, &mismatches] {
                for (int i = 0; i < 2000; ++i) {
                    // Each thread has a year of its own, so a value mixed up between threads shows
                    // as a mismatch. The step of one hour and seven seconds varies hours, minutes
                    // and seconds; 1999 steps make about 83 days, so a thread stays within its
                    // year.
                    const QDateTime instant = utc(2000 + t, 1, 1, 0, 0, 0).addSecs(i * 3607);
                    // Failures are counted rather than compared with QCOMPARE, which would only
                    // return from this lambda; the test's own thread checks the count.
                    if (WireDate::parse(WireDate::format(instant)) != instant)
                        ++mismatches;
                }
            });
        }
        // The threads hold a reference to the counter and a joinable std::thread must not be
        // destroyed, so they are joined before the count is read.
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(mismatches.load(), 0);
    }
};

QTEST_GUILESS_MAIN(WireDateTest)
#include "WireDateTest.moc"
