/*
 * Tracks the "@" token at the caret and turns a chosen member into the edited text. Two texts are
 * in play: the bound text, and the editor text, which may carry one extra guard character in
 * front; ranges held here count in the bound text. refresh turns text and selection into the
 * current state, the filter and highlight are computed from that state on demand, and an insertion
 * consumes it. The last completion is remembered so that the suggestions do not reopen on the
 * mention just inserted. An insertion must be given the same bound text as the latest refresh,
 * because it uses the range stored then.
 */
#include "text/MentionCompletion.h"

#include "text/TypographicReplacements.h"

#include <QStringList>

#include <algorithm>

namespace pellor {

bool MentionCompletion::isMentionNameCharacter(QChar unit)
{
    // Only the unit's own scalar counts: half of a surrogate pair is not a name character.
    if (unit.isSurrogate())
        return false;
    return unit.isLetterOrNumber() || unit.isMark() || unit == u'_' || unit == u'-' || unit == u'.';
}

std::optional<qsizetype> MentionCompletion::caretLocation(const TextRange& selection, const QString& editorText,
                                                          const QString& boundText)
{
    if (selection.isNone() || selection.length != 0)
        return std::nullopt;
    qsizetype location = selection.location;
    // The guard exists only in the editor text, so editor position 4 is bound position 3. A caret
    // in front of the guard would give -1 and is raised to 0.
    if (editorText.startsWith(TypographicReplacements::guard))
        location -= 1;
    location = std::max<qsizetype>(location, 0);
    return std::min(location, boundText.size());
}

// Walks back from the caret to the "@" and then forward to the end of the name. In "hi @anna b"
// with the caret at 6 the range starts at 3 with length 5, while the query is only "an", the part
// before the caret.
std::optional<MentionCompletion::MentionState> MentionCompletion::mentionToken(const QString& text, qsizetype caret)
{
    if (text.isEmpty() || caret < 0 || std::min(caret, text.size()) == 0)
        return std::nullopt;
    const qsizetype start = std::min(caret, text.size());
    qsizetype at = -1;
    for (qsizetype i = start - 1; i >= 0; --i) {
        const QChar unit = text.at(i);
        if (unit == u'@') {
            at = i;
            break;
        }
        // Any other character before an "@" is found, such as a space, means the caret is not in a
        // mention.
        if (!isMentionNameCharacter(unit))
            return std::nullopt;
    }
    if (at < 0)
        return std::nullopt;
    // An "@" right after a name character belongs to something like an e-mail address: "bo@an"
    // gives no token.
    if (at > 0 && isMentionNameCharacter(text.at(at - 1)))
        return std::nullopt;
    qsizetype end = start;
    while (end < text.size() && isMentionNameCharacter(text.at(end)))
        ++end;
    return MentionState{TextRange{at, end - at}, text.mid(at + 1, start - at - 1)};
}

void MentionCompletion::refresh(const QString& boundText, const QString& editorText, const TextRange& selection)
{
    // Kept from before the update, to tell at the end whether the caret is still in the same
    // token.
    const std::optional<MentionState> previous = m_state;
    const std::optional<qsizetype> caret = caretLocation(selection, editorText, boundText);
    if (m_candidates.isEmpty() || !caret) {
        m_state.reset();
        m_completed.reset();
        m_hovered.reset();
        return;
    }
    // The completion is forgotten once the caret leaves it or the text has become too short for
    // it. A caret exactly at its end still counts as inside.
    if (m_completed
        && (*caret < m_completed->range.location || *caret > m_completed->range.end()
            || m_completed->range.end() > boundText.size()))
        m_completed.reset();

    const std::optional<MentionState> token = mentionToken(boundText, *caret);
    if (!token) {
        m_state.reset();
        m_hovered.reset();
        return;
    }
    // With "@anna" completed, a caret at its end keeps the suggestions closed. Moving back inside
    // it opens them again but keeps the record, while changing it to "@ann" drops the record.
    if (m_completed) {
        const QString current = boundText.mid(token->range.location, token->range.length);
        if (token->range.location == m_completed->range.location && current == m_completed->value
            && *caret == token->range.end()) {
            m_state.reset(); // the row stays closed right after a completion
            return;
        }
        if (current != m_completed->value)
            m_completed.reset();
    }
    m_state = token;
    // A hover choice lasts only while the token's range stays the same; typing another letter
    // changes the range, and the highlight returns to the first match.
    if (!(previous && previous->range == token->range))
        m_hovered.reset();
}

QList<BoardUser> MentionCompletion::filteredCandidates() const
{
    if (!m_state || m_candidates.isEmpty())
        return {};
    const QString query = m_state->query.trimmed().toLower();
    // A bare "@" offers every candidate in the given order.
    if (query.isEmpty())
        return m_candidates;
    QList<BoardUser> listed;
    for (const BoardUser& user : m_candidates) {
        // The query may match anywhere, not just at the start: "ann" finds "Joanna".
        if (mentionName(user).toLower().contains(query) || user.emailLocalPart().toLower().contains(query)
            || user.email.toLower().contains(query))
            listed.append(user);
    }
    return listed;
}

std::optional<QUuid> MentionCompletion::highlightedUserId() const
{
    const QList<BoardUser> listed = filteredCandidates();
    if (listed.isEmpty())
        return std::nullopt;
    // A hovered member that the filter has dropped is ignored, so the highlight is always one of
    // the listed members.
    if (m_hovered && std::any_of(listed.begin(), listed.end(), [&](const BoardUser& u) { return u.userId == *m_hovered; }))
        return m_hovered;
    return listed.first().userId;
}

std::optional<MentionCompletion::Insertion> MentionCompletion::insertMention(const BoardUser& user,
                                                                             const QString& boundText)
{
    if (!m_state)
        return std::nullopt;
    const QString mention = u'@' + user.emailLocalPart();
    const TextRange range = m_state->range;
    QString replaced = boundText;
    // The whole token is replaced, including what follows the caret: choosing "anna" with the
    // caret after "@an" in "@anton" leaves no "ton" behind.
    replaced.replace(range.location, range.length, mention);

    // The typing rules may shorten the text in front of the mention (or the
    // mention itself), so its place is followed through the normalisation
    // rather than taken from the text before it.
    QList<qsizetype> mentionEdges{range.location, range.location + mention.size()};
    Insertion insertion;
    insertion.boundText = TypographicReplacements::normalize(replaced, mentionEdges);
    insertion.editorText = TypographicReplacements::displayText(insertion.boundText);
    const qsizetype guard = insertion.editorText.startsWith(TypographicReplacements::guard) ? 1 : 0;
    const qsizetype start = mentionEdges.at(0);
    const qsizetype end = mentionEdges.at(1);
    // The caret goes right behind the mention. The edges are bound-text positions, so the guard is
    // added for the editor.
    insertion.selection = TextRange{end + guard, 0};

    // Must be recorded before the refresh below, which compares the token at the caret with it to
    // keep the row closed. The value is read back from the normalised text, since that is what
    // refresh will see.
    m_completed = CompletedMention{TextRange{start, end - start}, insertion.boundText.mid(start, end - start)};
    m_state.reset();
    m_hovered.reset();
    refresh(insertion.boundText, insertion.editorText, insertion.selection);
    return insertion;
}

std::optional<MentionCompletion::Insertion> MentionCompletion::handleReturnKey(const QString& boundText)
{
    if (!m_state)
        return std::nullopt;
    const QList<BoardUser> listed = filteredCandidates();
    const std::optional<QUuid> highlighted = highlightedUserId();
    if (listed.isEmpty() || !highlighted)
        return std::nullopt;
    for (const BoardUser& user : listed) {
        if (user.userId == *highlighted)
            return insertMention(user, boundText);
    }
    return std::nullopt;
}

QString MentionCompletion::mentionName(const BoardUser& user)
{
    const QString name = user.displayName.value_or(QString()).trimmed();
    return name.isEmpty() ? user.emailLocalPart() : name;
}

QString MentionCompletion::mentionInitials(const BoardUser& user)
{
    const QString name = user.displayName.value_or(QString()).trimmed();
    if (!name.isEmpty()) {
        const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
        QString initials = TypographicReplacements::firstCharacter(words.value(0)).toUpper();
        // Only the first two words count, and a single word gives one initial. Without a name it
        // is one character of the local part, or "?" when that is empty too.
        if (words.size() > 1)
            initials += TypographicReplacements::firstCharacter(words.value(1)).toUpper();
        return initials;
    }
    const QString local = user.emailLocalPart();
    return local.isEmpty() ? QStringLiteral("?") : TypographicReplacements::firstCharacter(local).toUpper();
}

} // namespace pellor
