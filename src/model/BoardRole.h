#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QString>

#include <compare>

namespace pellor {

// A member's role on a board: owner, editor, or a role this app does not know,
// kept by its text. Ordered custom < editor < owner; all custom roles rank
// alike, whatever their texts, but are equal only when their texts are.
class BoardRole {
public:
    enum class Kind { custom, editor, owner }; // in rank order

    BoardRole() = default; // a custom role with the empty text
    static BoardRole owner();
    static BoardRole editor();
    static BoardRole custom(const QString& text);

    // "OWNER" and "EDITOR" in any letter case; any other text becomes a
    // custom role holding the text exactly as given.
    static BoardRole fromText(const QString& text);

    // A role travels as one JSON string; any other value throws JsonDecodingError.
    static BoardRole fromJson(const QJsonValue& value);
    QJsonValue toJson() const;

    Kind kind() const { return m_kind; }
    bool isOwner() const { return m_kind == Kind::owner; }
    bool isEditor() const { return m_kind == Kind::editor; }
    bool isCustom() const { return m_kind == Kind::custom; }

    // "OWNER", "EDITOR", or the custom role's own text.
    QString text() const;

    friend bool operator==(const BoardRole& a, const BoardRole& b)
    {
        return a.m_kind == b.m_kind && (a.m_kind != Kind::custom || a.m_customText == b.m_customText);
    }
    friend std::weak_ordering operator<=>(const BoardRole& a, const BoardRole& b)
    {
        return static_cast<int>(a.m_kind) <=> static_cast<int>(b.m_kind);
    }

private:
    BoardRole(Kind kind, QString customText)
        : m_kind(kind)
        , m_customText(std::move(customText))
    {
    }

    Kind m_kind = Kind::custom;
    QString m_customText;
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::BoardRole)
