#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace pellor {

// User-perceived characters (extended grapheme clusters): a flag, a keycap,
// a letter with its combining marks or a joined family emoji is one each.
QList<QStringView> graphemeClusters(QStringView text);
qsizetype graphemeCount(QStringView text);

// The first `count` characters of the text (all of it when it is shorter).
QString leftGraphemes(QStringView text, qsizetype count);

} // namespace pellor
