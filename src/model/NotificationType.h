#pragma once

#include <QMetaType>
#include <QString>

namespace pellor {

// The kind of a notification: the two this app knows, or another kept by its
// text (the empty text included).
class NotificationType {
public:
    enum class Kind { itemAssigned, boardMemberJoined, unknown };

    NotificationType() = default; // unknown, empty text
    static NotificationType itemAssigned();
    static NotificationType boardMemberJoined();
    static NotificationType unknown(const QString& text);

    // "ItemAssigned" and "BoardMemberJoined" exactly (letter case and spaces
    // count); every other text is unknown.
    static NotificationType fromText(const QString& text);

    Kind kind() const { return m_kind; }
    // The wire text: "ItemAssigned", "BoardMemberJoined" or the unknown text.
    QString text() const;

    // Unknown types compare their texts under canonical equivalence.
    friend bool operator==(const NotificationType& a, const NotificationType& b);

private:
    NotificationType(Kind kind, QString text)
        : m_kind(kind)
        , m_text(std::move(text))
    {
    }

    Kind m_kind = Kind::unknown;
    QString m_text;
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::NotificationType)
