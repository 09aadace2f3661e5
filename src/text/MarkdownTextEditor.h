#pragma once

#include "text/TextRange.h"

#include <QPlainTextEdit>

#include <functional>
#include <optional>

namespace pellor {

// The plain-text surface of the item editor. It reports the user's edits
// (never its own programmatic updates) with the text read exactly as typed,
// asks its owner about Return, and offers the colon emoji shortcut: a lone
// ":" asks for the emoji palette, and an emoji inserted right after that
// colon takes its place.
class MarkdownTextEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit MarkdownTextEditor(QWidget* parent = nullptr);

    // The text as the user typed it: paragraph separators read as "\n" and
    // no-break spaces kept (QPlainTextEdit::toPlainText rewrites both).
    QString rawText() const;
    // Replaces the whole text when it differs; no edit signal, no typing rules.
    void setRawText(const QString& text);

    TextRange selection() const;
    // Clamped to the text: none or beyond the end puts the caret at the end.
    void setSelection(const TextRange& selection);
    static TextRange clamp(const TextRange& selection, qsizetype length);

    // Return asks this first; true means it handled the key (no newline).
    void setInsertNewlineHandler(std::function<bool()> handler) { m_onInsertNewline = std::move(handler); }
    void setEmojiShortcutsEnabled(bool enabled) { m_emojiShortcuts = enabled; }
    bool emojiShortcutsEnabled() const { return m_emojiShortcuts; }
    std::optional<qsizetype> colonTriggerLocation() const { return m_colonTrigger; }

    // Return and Shift+Return, as the editor's shortcut dispatcher hands them on.
    void insertNewline();
    void insertLineBreak();

    // The caret's rectangle in this widget's coordinates (the palette's anchor).
    QRect caretRect() const;

    // True when the text holds an emoji (not an ASCII character with the
    // emoji property, such as "#" or a digit).
    static bool containsEmoji(QStringView text);

    static constexpr int fontPointSize = 15;

signals:
    // The user changed the text; `selection` is the one after the edit.
    void textEdited(const QString& text, const pellor::TextRange& selection);
    // Undo or redo gave back an earlier text.
    void textRestored(const QString& text, const pellor::TextRange& selection);
    void selectionEdited(const pellor::TextRange& selection);
    void focusChanged(bool focused);
    // A lone colon was typed: show the emoji palette at the caret.
    void emojiPaletteRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    void onContentsChanged();
    void onCursorMoved();
    bool replaceColonWithEmoji();
    // Undo or redo, with the change it makes reported as restored, not typed.
    void stepThroughHistory(bool forward);
    void checkColonTrigger();

    std::function<bool()> m_onInsertNewline;
    bool m_emojiShortcuts = false;
    std::optional<qsizetype> m_colonTrigger;
    bool m_programmatic = false;
    bool m_inHistory = false;
    QString m_lastText;
};

} // namespace pellor
