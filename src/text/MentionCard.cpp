/*
 * Derives the name and initials for a member's card from the display name, falling back to the
 * e-mail local part.
 */
#include "text/MentionCard.h"

#include "text/TypographicReplacements.h"

#include <QStringList>

namespace pellor {

QString MentionCard::displayName(const BoardUser& user)
{
    const QString name = user.displayName.value_or(QString()).trimmed();
    return name.isEmpty() ? user.emailLocalPart() : name;
}

QString MentionCard::initials(const BoardUser& user)
{
    const QString name = user.displayName.value_or(QString()).trimmed();
    if (!name.isEmpty()) {
        // At most two words count: "Anna Maria Berg" gives "AM", and "Anna" alone gives "A".
        QString result;
        for (const QString& word : name.split(u' ', Qt::SkipEmptyParts).mid(0, 2))
            result += TypographicReplacements::firstCharacter(word).toUpper();
        if (!result.isEmpty())
            return result;
    }
    const QString local = user.emailLocalPart();
    const QString first = TypographicReplacements::firstCharacter(local);
    // The second character is sought past the whole first one, which may span several UTF-16
    // units; "anna" gives "AN".
    return (first + TypographicReplacements::firstCharacter(QStringView(local).mid(first.size()))).toUpper();
}

} // namespace pellor
