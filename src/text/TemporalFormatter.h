#pragma once

#include "text/DateDetector.h"
#include "text/StyledText.h"

#include <QLocale>

namespace pellor {

// The date-badge pass: every detected date or time in the output text becomes
// a thin space, one badge object character and a thin space. The source text
// is never changed.
class TemporalFormatter {
public:
    explicit TemporalFormatter(qreal basePointSize, const QLocale& locale = QLocale());

    void applyTemporalBadges(StyledText& text) const;

    // 0.8 times the size, but at least 9 points.
    static qreal badgeFontSize(qreal sourcePointSize);

    static constexpr QChar thinSpace = QChar(0x2009);
    static constexpr QChar objectCharacter = QChar(0xFFFC);
    static constexpr qreal baselineLift = 1.5;

private:
    qreal m_basePointSize;
    DateDetector m_detector;
};

} // namespace pellor
