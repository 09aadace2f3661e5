#pragma once

#include <QFont>

namespace pellor {

// The text styles of the account views, from the application font: body,
// headline, callout and caption, with an optional weight. The sizes are set
// against the rest of the window's text, a little smaller than the body.
class AccountFonts {
public:
    static QFont body(QFont::Weight weight = QFont::Normal);
    static QFont headline();
    static QFont callout(QFont::Weight weight = QFont::Normal);
    static QFont caption(QFont::Weight weight = QFont::Normal);
    static QFont sized(qreal pointSize, QFont::Weight weight = QFont::Normal);
};

} // namespace pellor
