/*
 * Shortens a text to its first five words, with whitespace runs collapsed.
 */
#include "boards/FirstWords.h"

#include <QStringList>

namespace pellor {

QString firstWords(const QString& content)
{
    const QStringList words = content.simplified().split(u' ', Qt::SkipEmptyParts);
    QString text = words.mid(0, 5).join(u' ');
    // 39 characters plus the ellipsis make 40.
    if (text.size() > 40)
        text = text.left(39) + QChar(0x2026);
    else if (words.size() > 5)
        text += QChar(0x2026);
    return text;
}

} // namespace pellor
