#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace pellor {

// The texts the dashboard's charts show, in the user's locale.
class DashboardFormat {
public:
    // `count` of `total` as a whole percentage in the locale's percent style,
    // halves rounded to even (1 of 8 gives 12%); "0%" when the total is below 1.
    static QString percentText(int count, int total);
    // A count as a number of the locale ("1,234" in English).
    static QString countText(int count);
    // Always "<count> items", also for one.
    static QString itemsText(int count);
    // Days with exactly one fraction digit ("2.5").
    static QString daysText(double days);
    // One label per week: abbreviated month and day ("Mar 3"). A label that
    // would stand for two weeks of different years carries its year, so no
    // two bars share a label.
    static QStringList weekLabels(const QList<QDate>& weekStarts);
};

} // namespace pellor
