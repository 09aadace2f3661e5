/*
 * Finds "@" names in styled text, looks them up among the members by lower-cased e-mail local
 * part, and underlines the hits in the secondary colour. The returned ranges keep the member with
 * each position.
 */
#include "text/MentionStyler.h"

#include <QHash>
#include <QRegularExpression>

namespace pellor {

QList<MentionRange> MentionStyler::applyMentions(StyledText& text, const QList<BoardUser>& members)
{
    QList<MentionRange> ranges;
    if (members.isEmpty() || text.isEmpty())
        return ranges;
    QHash<QString, BoardUser> byName;
    for (const BoardUser& member : members)
        byName.insert(member.emailLocalPart().toLower(), member); // a later member wins

    // The lookbehind rejects an "@" that follows a letter, digit or underscore, so "bob@anna" is
    // no mention.
    static const QRegularExpression pattern(QStringLiteral(R"((?<![\p{L}\p{N}_])@([A-Za-z0-9._-]+))"));
    QList<TextRange> styled;
    auto it = pattern.globalMatch(text.text());
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString handle = match.captured(1).toLower();
        const auto member = byName.constFind(handle);
        // Unknown names keep their look and get no range.
        if (member == byName.cend())
            continue;
        styled.append(TextRange{match.capturedStart(), match.capturedLength()});
        ranges.append(MentionRange{match.capturedStart(), match.capturedLength(), handle, *member});
    }
    // Only attributes change here, so the recorded offsets stay valid.
    text.modifyEach(styled, [](TextAttributes& a) {
        a.color = ColorRole::SecondaryText;
        a.underline = true;
    });
    return ranges;
}

} // namespace pellor
