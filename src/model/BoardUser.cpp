/*
 * Converts a board member between JSON and memory and derives the short name from the email.
 * Reading and writing use the same seven keys, so a renamed key must change in both.
 */
#include "model/BoardUser.h"

#include "model/JsonReader.h"
#include "model/UuidText.h"

namespace pellor {

QString BoardUser::emailLocalPart() const
{
    // Split once at "@", dropping empty pieces: at signs in front are skipped
    // without using up the split.
    qsizetype start = 0;
    while (start < email.size() && email[start] == u'@')
        ++start;
    // Reached by an empty address or one made only of at signs.
    if (start == email.size())
        return email;
    const qsizetype at = email.indexOf(u'@', start);
    // A length of -1 takes the rest, so "ann" stays whole, while "@ann@host" gives "ann".
    return email.mid(start, at < 0 ? -1 : at - start);
}

BoardUser BoardUser::fromJson(const JsonObjectView& object)
{
    const JsonReader reader(object);
    BoardUser user;
    user.userId = reader.uuid("userId");
    user.email = reader.string("email");
    user.grantedAt = reader.string("grantedAt");
    user.role = reader.value("role", &BoardRole::fromJson);
    user.boardId = reader.uuid("boardId");
    user.displayName = reader.optionalString("displayName");
    user.avatarUrl = reader.optionalString("avatarUrl");
    return user;
}

QJsonObject BoardUser::toJson() const
{
    QJsonObject object{
        {QStringLiteral("userId"), uuidText(userId)},
        {QStringLiteral("email"), email},
        {QStringLiteral("grantedAt"), grantedAt},
        {QStringLiteral("role"), role.toJson()},
        {QStringLiteral("boardId"), uuidText(boardId)},
    };
    // An unset optional leaves its key out instead of writing null; a set but empty text is still
    // written.
    if (displayName)
        object.insert(QStringLiteral("displayName"), *displayName);
    if (avatarUrl)
        object.insert(QStringLiteral("avatarUrl"), *avatarUrl);
    return object;
}

} // namespace pellor
