#pragma once

#include "model/BoardRole.h"
#include "model/JsonObjectView.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

// One member of one cloud board, as the service reports it. Identified by
// `userId`; equal when every field is equal.
struct BoardUser {
    QUuid userId;
    QString email;
    QString grantedAt; // as the service wrote it; read for display only
    BoardRole role;
    QUuid boardId;
    std::optional<QString> displayName;
    std::optional<QString> avatarUrl;

    // The address before its at sign, the name a mention uses. Leading at
    // signs are skipped; an address with nothing usable gives itself whole.
    QString emailLocalPart() const;

    static BoardUser fromJson(const JsonObjectView& object);
    // Written with the record's own keys; lets tests and fakes play the service.
    QJsonObject toJson() const;

    friend bool operator==(const BoardUser&, const BoardUser&) = default;
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::BoardUser)
