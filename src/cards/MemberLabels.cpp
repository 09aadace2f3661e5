/*
 * Turns board members into labels, initials and sorted lists. Both sorts share one comparison that
 * reads names through displayLabel(), so the order follows the label text and not the raw fields.
 * The lists are taken by value, which leaves the caller's own list untouched.
 */
#include "cards/MemberLabels.h"

#include <QCollator>

#include <algorithm>

namespace pellor {

namespace {

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Strict weak order: collation first, then the id's canonical text.
bool labelOrderLess(const QCollator& collator, const BoardUser& a, const BoardUser& b)
{
    // Labels that differ only in case, such as "anna" and "Anna", compare as equal here, and the
    // id text then decides.
    const int order = collator.compare(MemberLabels::displayLabel(a), MemberLabels::displayLabel(b));
    if (order != 0)
        return order < 0;
    return idText(a.userId) < idText(b.userId);
}

QCollator labelCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

QString MemberLabels::displayLabel(const BoardUser& user)
{
    if (user.displayName) {
        const QString trimmed = user.displayName->trimmed();
        // A name made only of spaces is empty once trimmed and falls through to the e-mail.
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return user.email;
}

QString MemberLabels::initials(const QString& label)
{
    const QStringList words = label.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    auto firstCharacter = [](const QString& text) {
        // A surrogate pair is one character.
        if (text.size() >= 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
            return text.left(2);
        return text.left(1);
    };
    // "Ada Lovelace King" gives "AL", as words after the second are ignored; the single word "ada"
    // goes on to the last line and gives "A".
    if (words.size() >= 2) {
        const QString pair = firstCharacter(words.at(0)) + firstCharacter(words.at(1));
        if (!pair.isEmpty())
            return pair.toUpper();
    }
    if (label.isEmpty())
        return QStringLiteral("?");
    return firstCharacter(label).toUpper();
}

QList<BoardUser> MemberLabels::sortedByLabel(QList<BoardUser> users)
{
    const QCollator collator = labelCollator();
    std::stable_sort(users.begin(), users.end(),
                     [&](const BoardUser& a, const BoardUser& b) { return labelOrderLess(collator, a, b); });
    return users;
}

QList<BoardUser> MemberLabels::sortedWithCurrentFirst(QList<BoardUser> users, const std::optional<QUuid>& currentUserId)
{
    const QCollator collator = labelCollator();
    std::stable_sort(users.begin(), users.end(), [&](const BoardUser& a, const BoardUser& b) {
        if (currentUserId) {
            const bool aIsMe = a.userId == *currentUserId;
            const bool bIsMe = b.userId == *currentUserId;
            // The current user decides the order only when exactly one side is that user.
            // Otherwise the labels decide, so comparing an entry with itself still answers false,
            // as the sort requires.
            if (aIsMe != bIsMe)
                return aIsMe;
        }
        return labelOrderLess(collator, a, b);
    });
    return users;
}

std::optional<BoardUser> MemberLabels::find(const QList<BoardUser>& users, const std::optional<QUuid>& userId)
{
    if (!userId)
        return std::nullopt;
    // The first match wins and is returned as a copy.
    for (const BoardUser& user : users) {
        if (user.userId == *userId)
            return user;
    }
    return std::nullopt;
}

} // namespace pellor
