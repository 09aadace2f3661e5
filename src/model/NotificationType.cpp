/*
 * Maps a notification's wire text to a kind and back. The two known kinds store no text of their
 * own, since text() answers with their constant, while an unknown kind keeps what arrived. So
 * fromText() followed by text() gives back the original text.
 */
#include "model/NotificationType.h"

namespace pellor {

namespace {

const QString itemAssignedText = QStringLiteral("ItemAssigned");
const QString boardMemberJoinedText = QStringLiteral("BoardMemberJoined");

} // namespace

NotificationType NotificationType::itemAssigned()
{
    return NotificationType(Kind::itemAssigned, QString());
}

NotificationType NotificationType::boardMemberJoined()
{
    return NotificationType(Kind::boardMemberJoined, QString());
}

// Does not look at the text: unknown("ItemAssigned") is unequal to itemAssigned(), though text()
// is the same for both. fromText() is the way in for received text.
NotificationType NotificationType::unknown(const QString& text)
{
    return NotificationType(Kind::unknown, text);
}

NotificationType NotificationType::fromText(const QString& text)
{
    // Canonical equivalence adds nothing for these ASCII names: no other
    // text normalises to them.
    if (text == itemAssignedText)
        return itemAssigned();
    if (text == boardMemberJoinedText)
        return boardMemberJoined();
    return unknown(text);
}

QString NotificationType::text() const
{
    switch (m_kind) {
    case Kind::itemAssigned:
        return itemAssignedText;
    case Kind::boardMemberJoined:
        return boardMemberJoinedText;
    case Kind::unknown:
        break;
    }
    return m_text;
}

bool operator==(const NotificationType& a, const NotificationType& b)
{
    if (a.m_kind != b.m_kind)
        return false;
    if (a.m_kind != NotificationType::Kind::unknown)
        return true;
    // Identical texts are settled without the cost of normalising. Otherwise é as one code point
    // equals e followed by U+0301.
    return a.m_text == b.m_text
        || a.m_text.normalized(QString::NormalizationForm_C) == b.m_text.normalized(QString::NormalizationForm_C);
}

} // namespace pellor
