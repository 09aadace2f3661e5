#pragma once

#include "model/BoardEntitlement.h"
#include "model/BoardRole.h"
#include "model/BoardUser.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

// How the member list shows its members: their order, initials, role badges
// and the lines of text around them. Every text here is plain text.
class MemberDisplay {
public:
    // The signed-in user first, then by role (owner, editor, others), then by
    // role text, then by the upper-case user id. A strict, stable order: a
    // member listed twice keeps both entries side by side.
    static QList<BoardUser> sorted(QList<BoardUser> users, const std::optional<QUuid>& currentUserId);
    // The upper-cased first character of the address's part before its first
    // at sign (the whole address without one); "?" when that part is empty.
    static QString initialFor(const QString& email);
    // "OWNER", "MEMBER" (an editor), or another role's words in capitals.
    static QString roleBadgeText(const BoardRole& role);
    static QColor roleColor(const BoardRole& role);
    // "Added <relative> • <date>" from an internet date-time with or without
    // fractional seconds; none when the text is neither.
    static std::optional<QString> metadataDescription(const QString& grantedAt,
                                                      const QDateTime& now = QDateTime::currentDateTime());
    // The members card's subtitle for `count` members and the seat quota.
    static QString membersSubtitle(qsizetype count, const std::optional<BoardEntitlement>& seats);
    // The grant time, when the text is an internet date-time.
    static std::optional<QDateTime> parseGrantedAt(const QString& grantedAt);
};

} // namespace pellor
