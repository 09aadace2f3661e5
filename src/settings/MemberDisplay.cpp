/*
 * Turns member data into what the member list shows: an order, initials, badge texts and colours,
 * and lines of text. The functions are static and keep no state, so each result follows from the
 * arguments, apart from the palette, locale and time zone in use. Text that cannot be read as a
 * date-time gives an empty optional rather than a guess.
 */
#include "settings/MemberDisplay.h"

#include "ui/Palette.h"
#include "ui/RelativeTime.h"
#include "ui/StatusColors.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace pellor {

QList<BoardUser> MemberDisplay::sorted(QList<BoardUser> users, const std::optional<QUuid>& currentUserId)
{
    const auto isCurrent = [&](const BoardUser& user) { return currentUserId && user.userId == *currentUserId; };
    // Tuples compare from left to right, so a later part counts only when the earlier ones are
    // equal. The signed-in user's 0 comes before everyone else's 1, whatever the role, and the
    // minus sign puts the higher role kinds first.
    const auto key = [&](const BoardUser& user) {
        return std::make_tuple(isCurrent(user) ? 0 : 1, -static_cast<int>(user.role.kind()), user.role.text(),
                               user.userId.toString(QUuid::WithoutBraces).toUpper());
    };
    std::stable_sort(users.begin(), users.end(),
                     [&](const BoardUser& a, const BoardUser& b) { return key(a) < key(b); });
    return users;
}

QString MemberDisplay::initialFor(const QString& email)
{
    const QString local = email.section(u'@', 0, 0);
    if (local.isEmpty())
        return QStringLiteral("?");
    // One whole character, so a surrogate pair is not split.
    const int length = local.at(0).isHighSurrogate() && local.size() > 1 ? 2 : 1;
    // Upper-casing can lengthen the text: "ß" becomes "SS".
    return local.left(length).toUpper();
}

QString MemberDisplay::roleBadgeText(const BoardRole& role)
{
    if (role.isOwner())
        return QStringLiteral("OWNER");
    if (role.isEditor())
        return QStringLiteral("MEMBER");
    // A role text such as "read_only" becomes "READ ONLY".
    return role.text().replace(u'_', u' ').toUpper();
}

QColor MemberDisplay::roleColor(const BoardRole& role)
{
    if (role.isOwner())
        return StatusColors::done();
    if (role.isEditor())
        return StatusColors::inProgress();
    return Palette::accentColor();
}

std::optional<QDateTime> MemberDisplay::parseGrantedAt(const QString& grantedAt)
{
    // Internet date-times only: a date, "T", a time with seconds, and a zone.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"),
        QRegularExpression::CaseInsensitiveOption);
    // The pattern checks only the shape. Month 13 passes here and is turned down by isValid()
    // below.
    if (!pattern.match(grantedAt).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(grantedAt, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

std::optional<QString> MemberDisplay::metadataDescription(const QString& grantedAt, const QDateTime& now)
{
    const std::optional<QDateTime> granted = parseGrantedAt(grantedAt);
    if (!granted)
        return std::nullopt;
    const QLocale locale;
    // The date and time are converted to the local zone before they are written, so the day may
    // differ from the one in the stored text.
    return QStringLiteral("Added ") + RelativeTime::text(*granted, RelativeTime::Style::Full, now, locale) + QStringLiteral(" \u2022 ")
        + locale.toString(granted->toLocalTime().date(), QLocale::ShortFormat) + u' '
        + locale.toString(granted->toLocalTime().time(), QLocale::ShortFormat);
}

// Without a quota only people are counted: 0 gives the invitation, 1 "1 person", 2 "2 people".
// With a quota, 3 members using 3 seats of 5 read "3 members • 3 of 5 seats used", and with a
// limit of 0 "3 members • 3 seats used".
QString MemberDisplay::membersSubtitle(qsizetype count, const std::optional<BoardEntitlement>& seats)
{
    if (!seats) {
        if (count == 0)
            return QStringLiteral("Add teammates to collaborate in real time");
        return QStringLiteral("%1 %2 on this board").arg(count).arg(count == 1 ? u"person" : u"people");
    }
    // A limit below 1 is an unlimited plan: the seats in use, without a limit.
    if (seats->limit < 1)
        return QStringLiteral("%1 %2 \u2022 %3 %4 used")
            .arg(count)
            .arg(count == 1 ? u"member" : u"members")
            .arg(seats->usage)
            .arg(seats->usage == 1 ? u"seat" : u"seats");
    return QStringLiteral("%1 %2 \u2022 %3 of %4 seats used")
        .arg(count)
        .arg(count == 1 ? u"member" : u"members")
        .arg(seats->usage)
        .arg(seats->limit);
}

} // namespace pellor
