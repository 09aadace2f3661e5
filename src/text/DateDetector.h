#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace pellor {

// Finds dates and times written in item text and says what their badge reads:
// the date in the medium style, or the time in the short style, of the user's
// locale. Parsing is strict and locale-independent (en_US_POSIX, Gregorian).
class DateDetector {
public:
    struct Match {
        qsizetype start = 0;
        qsizetype length = 0;
    };

    explicit DateDetector(const QLocale& displayLocale = QLocale());

    // Every match of every detector, in detector order, then by position.
    static QList<Match> candidates(const QString& text);

    // The badge text of one matched text, or nothing when it is not a real date or time.
    std::optional<QString> badgeText(const QString& matched) const;

private:
    QLocale m_locale;
};

} // namespace pellor
