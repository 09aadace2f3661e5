/*
 * Maps role texts to a kind and back. Text and JSON input both end in fromText, and toJson writes
 * what text() returns, so a known role comes out in upper case however it was spelled, while a
 * custom one keeps its spelling.
 */
#include "model/BoardRole.h"

#include "model/JsonDecodingError.h"
#include "model/JsonReader.h"

namespace pellor {

BoardRole BoardRole::owner()
{
    // Known roles store no text; text() supplies it from the kind.
    return BoardRole(Kind::owner, QString());
}

BoardRole BoardRole::editor()
{
    return BoardRole(Kind::editor, QString());
}

BoardRole BoardRole::custom(const QString& text)
{
    return BoardRole(Kind::custom, text);
}

BoardRole BoardRole::fromText(const QString& text)
{
    // QString::toUpper is the locale-independent Unicode mapping; no trimming,
    // so " owner " stays a custom role.
    const QString upper = text.toUpper();
    if (upper == QLatin1String("OWNER"))
        return owner();
    if (upper == QLatin1String("EDITOR"))
        return editor();
    // Passes the original text, not the upper-case copy used for matching.
    return custom(text);
}

BoardRole BoardRole::fromJson(const QJsonValue& value)
{
    if (!value.isString())
        throw JsonDecodingError(QString(), QStringLiteral("expected a role string, found %1").arg(JsonReader::typeName(value)));
    return fromText(value.toString());
}

QJsonValue BoardRole::toJson() const
{
    return text();
}

QString BoardRole::text() const
{
    switch (m_kind) {
    case Kind::owner:
        return QStringLiteral("OWNER");
    case Kind::editor:
        return QStringLiteral("EDITOR");
    case Kind::custom:
        break;
    }
    return m_customText;
}

} // namespace pellor
