#pragma once

#include <QFont>

namespace pellor {

// The text styles of the reports, from the application font.
class ReportFonts {
public:
    // A size in points, as the design gives it.
    static QFont sized(qreal pointSize, QFont::Weight weight = QFont::Normal);
    static QFont title();
    static QFont headline();
    static QFont subheadline();
    static QFont caption();
    static QFont caption2();
};

} // namespace pellor
