#pragma once

#include "model/BoardUser.h"
#include "text/EditorViewModel.h"
#include "ui/Popover.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace pellor {

class ActionButton;
class AppNotifications;
class EmojiPalette;
class EmojiPickerView;
class IconButton;
class MarkdownTextEditor;
class MentionChipRow;
class Spinner;

// The one editor for item text: the text view with its placeholder, the
// characters-remaining counter, the primary and Cancel buttons, the markdown
// cheat sheet and emoji buttons, and the "@" member suggestions. The caller
// owns the text: it reads textChanged, writes setText, and hears the outcome
// through submitted and cancelled.
class EditorView : public QWidget {
    Q_OBJECT

public:
    enum class Presentation { Floating, Inline, Embedded };

    struct Options {
        EditorViewModel::Mode mode = EditorViewModel::Mode::Create;
        QString customPrimaryTitle;     // Custom mode only
        QString customModePlaceholder;  // Custom mode only
        Presentation presentation = Presentation::Floating;
        std::optional<QString> customPlaceholder;
        bool allowsEmptySubmission = false;
        int maxCharacters = 300;
        std::optional<int> editorHeight;
        std::optional<QMargins> contentInsets;
        bool expandsVertically = false;
        QList<BoardUser> mentionCandidates;
        bool showsCancelButton = false;
        bool showsEmojiPicker = false;
        bool showsMarkdownHelpButton = false;
        bool allowsColonEmojiPicker = false;
        bool showsContainerBackground = true;
        bool showsContainerBorder = true;

        // Every tool shown (cancel, emoji picker and its ":" shortcut,
        // markdown help) in the bordered container: how new and edited items
        // are written.
        static Options withAllTools(EditorViewModel::Mode mode, Presentation presentation)
        {
            Options options;
            options.mode = mode;
            options.presentation = presentation;
            options.showsCancelButton = true;
            options.showsEmojiPicker = true;
            options.showsMarkdownHelpButton = true;
            options.allowsColonEmojiPicker = true;
            return options;
        }
    };

    // `notifications` carries the app's save request (Ctrl+S) to every editor.
    EditorView(const Options& options, AppNotifications& notifications, QWidget* parent = nullptr);
    explicit EditorView(const Options& options, QWidget* parent = nullptr);
    ~EditorView() override;

    const QString& text() const { return m_model.text(); }
    void setText(const QString& text);
    void setMentionCandidates(const QList<BoardUser>& candidates);
    void setPrimaryActionInFlight(bool inFlight);
    void setEditorFocused(bool focused);
    // Whether the editor takes keyboard focus each time it comes on screen (it does by default).
    void setFocusOnAppear(bool focuses) { m_focusOnAppear = focuses; }

    EditorViewModel& model() { return m_model; }
    MarkdownTextEditor* textView() const { return m_textView; }
    ActionButton* primaryButton() const { return m_primary; }
    ActionButton* cancelButton() const { return m_cancel; }
    QLabel* counterLabel() const { return m_counter; }
    MentionChipRow* mentionRow() const { return m_chips; }
    EmojiPickerView* emojiButton() const { return m_emojiButton; }
    // The colon shortcut's palette while it is open.
    EmojiPalette* emojiPalette() const;

    static QMargins defaultInsets(Presentation presentation);
    static constexpr int defaultEditorHeight = 112;

signals:
    void textChanged(const QString& text);
    void submitted(const QString& text);
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void refresh();
    void refreshSuggestions();
    void showEditorText(const QString& editorText, const TextRange& selection);
    void openColonPalette();
    void toggleCheatsheet();
    void perform(int action);

    Options m_options;
    EditorViewModel m_model;
    MarkdownTextEditor* m_textView = nullptr;
    QLabel* m_placeholder = nullptr;
    QLabel* m_counter = nullptr;
    ActionButton* m_primary = nullptr;
    ActionButton* m_cancel = nullptr;
    Spinner* m_spinner = nullptr;
    IconButton* m_cheatsheetButton = nullptr;
    EmojiPickerView* m_emojiButton = nullptr;
    MentionChipRow* m_chips = nullptr;
    QWidget* m_textArea = nullptr;
    QPointer<Popover> m_cheatsheet;
    QPointer<Popover> m_colonPalette;
    bool m_appeared = false;
    bool m_focusOnAppear = true;
};

} // namespace pellor
