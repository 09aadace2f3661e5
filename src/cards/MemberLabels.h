#pragma once

#include "model/BoardUser.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

// How members are named, abbreviated and ordered wherever people are listed
// (card assignee button, assignee picker, header filter).
class MemberLabels {
public:
    // The display name trimmed, or the e-mail when the name is blank.
    static QString displayLabel(const BoardUser& user);
    // First letters of the first two space-separated words, or the first
    // letter of the label; "?" for an empty label. Upper-cased.
    static QString initials(const QString& label);
    static QString initials(const BoardUser& user) { return initials(displayLabel(user)); }

    // Label order (localized, case-insensitive), ties broken by id so the
    // order is strict and stable.
    static QList<BoardUser> sortedByLabel(QList<BoardUser> users);
    // The same, with the signed-in user first when known.
    static QList<BoardUser> sortedWithCurrentFirst(QList<BoardUser> users, const std::optional<QUuid>& currentUserId);

    static std::optional<BoardUser> find(const QList<BoardUser>& users, const std::optional<QUuid>& userId);
};

} // namespace pellor
