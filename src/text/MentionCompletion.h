#pragma once

#include "model/BoardUser.h"
#include "text/TextRange.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellor {

// "@" completion in the item editor: finds the token at the caret, filters the
// board members by it, and replaces it with "@" and the member's e-mail local
// part. Holds the editor's mention state; no widget.
class MentionCompletion {
public:
    struct MentionState {
        TextRange range; // from "@" to the end of the name characters, bound-text units
        QString query;   // between "@" and the caret
        friend bool operator==(const MentionState&, const MentionState&) = default;
    };

    struct CompletedMention {
        TextRange range;
        QString value;
    };

    // The texts and selection after an insertion.
    struct Insertion {
        QString boundText;
        QString editorText;
        TextRange selection;
    };

    void setCandidates(const QList<BoardUser>& candidates) { m_candidates = candidates; }
    const QList<BoardUser>& candidates() const { return m_candidates; }
    const std::optional<MentionState>& mentionState() const { return m_state; }
    const std::optional<CompletedMention>& completedMention() const { return m_completed; }
    void setHoveredUserId(const std::optional<QUuid>& userId) { m_hovered = userId; }
    std::optional<QUuid> hoveredUserId() const { return m_hovered; }

    // Run after every settled text change, selection change and candidate change.
    void refresh(const QString& boundText, const QString& editorText, const TextRange& selection);

    QList<BoardUser> filteredCandidates() const;
    std::optional<QUuid> highlightedUserId() const;
    bool isShowingSuggestions() const { return m_state && !filteredCandidates().isEmpty(); }

    std::optional<Insertion> insertMention(const BoardUser& user, const QString& boundText);

    // Return inserts the highlighted member when the suggestions show; nothing
    // (and Return makes a line break) otherwise.
    std::optional<Insertion> handleReturnKey(const QString& boundText);

    static std::optional<qsizetype> caretLocation(const TextRange& selection, const QString& editorText,
                                                  const QString& boundText);
    static std::optional<MentionState> mentionToken(const QString& text, qsizetype caret);
    static bool isMentionNameCharacter(QChar unit);

    // The member's trimmed display name, or the e-mail local part without one.
    static QString mentionName(const BoardUser& user);
    static QString mentionInitials(const BoardUser& user);

private:
    QList<BoardUser> m_candidates;
    std::optional<MentionState> m_state;
    std::optional<CompletedMention> m_completed;
    std::optional<QUuid> m_hovered;
};

} // namespace pellor
