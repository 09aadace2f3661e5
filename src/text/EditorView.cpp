/*
 * Builds an editor widget around one Markdown text view, with a placeholder, mention chips, a
 * footer of counter and buttons, and a container drawn for the chosen presentation. Edits go from
 * the text view into the EditorViewModel, and its signals come back to rewrite the view, refresh
 * the footer and chips, or leave as this widget's own signals. Return and Escape keys arrive
 * through the shared EditorShortcutDispatcher, which holds a callback into this object from
 * construction to destruction. Showing and hiding open and close a session in the model, with
 * m_appeared keeping the two paired.
 */
#include "text/EditorView.h"

#include "persistence/AppNotifications.h"
#include "text/EditorShadow.h"
#include "text/EditorShortcutDispatcher.h"
#include "text/EmojiPalette.h"
#include "text/EmojiPickerView.h"
#include "text/MarkdownCheatsheetView.h"
#include "text/MarkdownTextEditor.h"
#include "text/MentionChipRow.h"
#include "ui/ActionButton.h"
#include "ui/IconButton.h"
#include "ui/Palette.h"
#include "ui/Popover.h"
#include "ui/Spinner.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace pellor {

namespace {

// Per-presentation drawing values, read by build() for the width limit and the shadow's corners,
// and by paintEvent() for the container.
struct Look {
    int maximumWidth;
    qreal cornerRadius;
    QColor border;
    qreal borderWidth;
};

// Embedded breaks out of the switch and takes the last return. Its border width of 0 is what makes
// paintEvent() leave the border out, whatever showsContainerBorder says.
Look lookFor(EditorView::Presentation presentation)
{
    switch (presentation) {
    case EditorView::Presentation::Floating:
        return {600, 9, Palette::softShadow(), 1.2};
    case EditorView::Presentation::Inline:
        return {QWIDGETSIZE_MAX, 4, Palette::hairline(), 1.0};
    case EditorView::Presentation::Embedded:
        break;
    }
    return {QWIDGETSIZE_MAX, 4, Palette::hairline(), 0.0};
}

QColor systemOrange()
{
    return QColor(255, 159, 10);
}

} // namespace

// Delegates with the application-wide notifications; the other constructor lets the caller choose
// which object delivers the save request.
EditorView::EditorView(const Options& options, QWidget* parent)
    : EditorView(options, AppNotifications::instance(), parent)
{
}

// The order matters: the model is set up first because build() reads the primary title and tooltip
// from it, and build() creates the text view that the connections need. Changes the model made
// before it was connected reached no slot here, so refresh() runs once at the end to show the
// starting state.
EditorView::EditorView(const Options& options, AppNotifications& notifications, QWidget* parent)
    : QWidget(parent)
    , m_options(options)
{
    m_model.setMode(options.mode, options.customPrimaryTitle, options.customModePlaceholder);
    m_model.setCustomPlaceholder(options.customPlaceholder);
    m_model.setAllowsEmptySubmission(options.allowsEmptySubmission);
    m_model.setMaxCharacters(options.maxCharacters);
    m_model.setMentionCandidates(options.mentionCandidates);
    build();

    connect(m_textView, &MarkdownTextEditor::textEdited, &m_model, &EditorViewModel::editorEdited);
    connect(m_textView, &MarkdownTextEditor::textRestored, &m_model, &EditorViewModel::editorRestored);
    connect(m_textView, &MarkdownTextEditor::selectionEdited, &m_model, &EditorViewModel::setSelection);
    // Moves this editor to the end of the dispatcher's list, which is searched from the back when
    // Escape is pressed with focus outside every editor.
    connect(m_textView, &MarkdownTextEditor::focusChanged, this, [this](bool focused) {
        if (focused)
            EditorShortcutDispatcher::shared().noteFocused(this);
    });
    connect(m_textView, &MarkdownTextEditor::emojiPaletteRequested, this, &EditorView::openColonPalette);
    m_textView->setInsertNewlineHandler([this] { return m_model.handleReturnKey(); });
    m_textView->setEmojiShortcutsEnabled(options.allowsColonEmojiPicker);

    connect(&m_model, &EditorViewModel::editorTextChanged, this, &EditorView::showEditorText);
    connect(&m_model, &EditorViewModel::textChanged, this, &EditorView::textChanged);
    connect(&m_model, &EditorViewModel::stateChanged, this, &EditorView::refresh);
    connect(&m_model, &EditorViewModel::suggestionsChanged, this, &EditorView::refreshSuggestions);
    connect(&m_model, &EditorViewModel::focusRequested, this, &EditorView::setEditorFocused);
    connect(&m_model, &EditorViewModel::submitted, this, &EditorView::submitted);
    connect(&m_model, &EditorViewModel::cancelled, this, &EditorView::cancelled);
    // Ctrl+S reaches every editor on screen; each that can submit does.
    connect(&notifications, &AppNotifications::requestEditorSave, this, [this] {
        // A hidden editor stays connected, so it has to be skipped here or it would submit a draft
        // nobody sees.
        if (isVisible())
            m_model.requestSave();
    });

    // The callback captures this, so the registration must not outlive the editor; the destructor
    // takes it out again.
    EditorShortcutDispatcher::shared().add(this, m_textView, [this](EditorShortcutDispatcher::Action action) {
        perform(int(action));
    });
    // Has to follow add(): the dispatcher looks the entry up by its root and changes nothing when
    // there is none, and add() itself starts the flag at false.
    EditorShortcutDispatcher::shared().setCancelsFromAnywhere(this, options.showsCancelButton);
    refresh();
}

EditorView::~EditorView()
{
    // Done in the destructor's body, while the model and text view that the registered callback
    // uses still exist.
    EditorShortcutDispatcher::shared().remove(this);
}

// Left, top, right, bottom, used when the options give no insets. Embedded keeps 4 above and 6
// below but nothing at the sides, so its content lines up with its surroundings.
QMargins EditorView::defaultInsets(Presentation presentation)
{
    switch (presentation) {
    case Presentation::Floating:
        return {8, 8, 8, 8};
    case Presentation::Inline:
        return {12, 10, 12, 10};
    case Presentation::Embedded:
        break;
    }
    return {0, 4, 0, 6};
}

// Creates the child widgets and layouts once, from the options. The cheatsheet, emoji and cancel
// buttons are created only when their option asks for them, so their pointers need that check
// before use.
void EditorView::build()
{
    const Look look = lookFor(m_options.presentation);
    setMaximumWidth(look.maximumWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(m_options.contentInsets.value_or(defaultInsets(m_options.presentation)));
    stack->setSpacing(6);

    // Text area: the text view with the placeholder over it.
    m_textArea = new QWidget(this);
    // The area's frame is painted from eventFilter(), which spares it a widget class of its own.
    m_textArea->installEventFilter(this);
    auto* areaLayout = new QVBoxLayout(m_textArea);
    areaLayout->setContentsMargins(1, 1, 1, 1);
    m_textView = new MarkdownTextEditor(m_textArea);
    const int height = m_options.editorHeight.value_or(defaultEditorHeight);
    // With the same minimum and maximum the height is fixed; an expanding editor has just the
    // minimum and takes the spare height through the stretch of 1 below.
    m_textView->setMinimumHeight(height);
    if (!m_options.expandsVertically)
        m_textView->setMaximumHeight(height);
    m_textView->installEventFilter(this);
    areaLayout->addWidget(m_textView);
    m_placeholder = new QLabel(m_textArea);
    m_placeholder->setTextFormat(Qt::PlainText);
    // The label lies over the text view, so clicks have to fall through it to place the caret.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->setFont(m_textView->font());
    QPalette placeholderPalette = m_placeholder->palette();
    placeholderPalette.setColor(QPalette::WindowText, Palette::withAlpha(Palette::secondaryLabel(), 0.7));
    m_placeholder->setPalette(placeholderPalette);
    // The label is in no layout and is placed by hand: 1 for the area's margin, then 6 across and
    // 8 down inside the text view, which gives (7, 9).
    m_placeholder->move(1 + 6, 1 + 8);
    stack->addWidget(m_textArea, m_options.expandsVertically ? 1 : 0);

    m_chips = new MentionChipRow(this);
    connect(m_chips, &MentionChipRow::chipClicked, &m_model, &EditorViewModel::insertMention);
    connect(m_chips, &MentionChipRow::chipHovered, this,
            [this](const BoardUser& user) { m_model.setHoveredMention(user.userId); });
    // Clears the hover only if it still belongs to the chip being left. If the hover of chip B is
    // reported before the leave of chip A, B stays hovered.
    connect(m_chips, &MentionChipRow::chipLeft, this, [this](const BoardUser& user) {
        if (m_model.mentions().hoveredUserId() == user.userId)
            m_model.setHoveredMention(std::nullopt);
    });
    stack->addWidget(m_chips);

    // Footer: counter, help buttons, then the actions at the trailing edge.
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(4, 2, 0, 0);
    footer->setSpacing(6);
    m_counter = new QLabel(this);
    QFont counterFont = m_counter->font();
    counterFont.setPointSizeF(12);
    counterFont.setStyleHint(QFont::Monospace, QFont::PreferMatch);
    m_counter->setFont(counterFont);
    footer->addWidget(m_counter);
    if (m_options.showsMarkdownHelpButton) {
        m_cheatsheetButton = new IconButton(QStringLiteral("textformat"), QStringLiteral("Markdown cheatsheet"), this, 16);
        m_cheatsheetButton->setAccessibleName(QStringLiteral("Show Markdown cheatsheet"));
        // Reached with Ctrl+Tab from the text; a click leaves the caret where it is.
        m_cheatsheetButton->setFocusPolicy(Qt::TabFocus);
        connect(m_cheatsheetButton, &QAbstractButton::clicked, this, &EditorView::toggleCheatsheet);
        footer->addWidget(m_cheatsheetButton);
    }
    if (m_options.showsEmojiPicker) {
        m_emojiButton = new EmojiPickerView(this);
        m_emojiButton->setTarget(m_textView);
        footer->addWidget(m_emojiButton);
    }
    footer->addStretch();
    m_primary = new ActionButton(m_model.primaryTitle(), ActionButtonStyle::Variant::Primary, this);
    // In a narrow window the actions narrow to their labels rather than
    // overlap; with room they keep their full width.
    m_primary->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_primary->setToolTip(m_model.primaryToolTip());
    // A click must not take the keyboard from the text; the key route to this action is
    // Ctrl+Return.
    m_primary->setFocusPolicy(Qt::NoFocus);
    connect(m_primary, &QAbstractButton::clicked, &m_model, &EditorViewModel::submit);
    // A child of the button and in no layout: refresh() centres it there while the title is blank.
    m_spinner = new Spinner(m_primary, 14);
    m_spinner->hide();
    footer->addWidget(m_primary);
    if (m_options.showsCancelButton) {
        m_cancel = new ActionButton(QStringLiteral("Cancel"), ActionButtonStyle::Variant::Secondary, this);
        m_cancel->setToolTip(QStringLiteral("Cancel (Esc)"));
        m_cancel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        m_cancel->setFocusPolicy(Qt::NoFocus);
        connect(m_cancel, &QAbstractButton::clicked, &m_model, &EditorViewModel::cancel);
        footer->addWidget(m_cancel);
    }
    stack->addLayout(footer);

    if (m_options.presentation == Presentation::Floating) {
        // Behind the editor, not over it: typing repaints the text, not the shadow.
        EditorShadow::Look shadow;
        // With radius 18 and an offset of 12 down, the shadow reaches 30 below the editor, 6 above
        // it and 18 to each side. It is a child of the editor's parent and is clipped to it, so
        // the parent needs that much room.
        shadow.blurRadius = 18;
        shadow.offset = QPoint(0, 12);
        // 0.18 * 255 is 45.9, rounded to an alpha of 46.
        shadow.color = QColor(0, 0, 0, qRound(0.18 * 255));
        shadow.cornerRadius = look.cornerRadius;
        // Without a background, or with a translucent one, the shadow shows through the editor and
        // must be painted under it too.
        shadow.opaqueCaster = m_options.showsContainerBackground && Palette::itemCardBackground().alpha() == 255;
        // No pointer is kept: the shadow follows this widget through an event filter and deletes
        // itself when the widget is destroyed.
        new EditorShadow(this, shadow);
    }
}

// The early return keeps the undo history when a caller hands back the text the model already
// holds, as a two-way binding does after each edit.
void EditorView::setText(const QString& text)
{
    if (text == m_model.text())
        return;
    m_model.setText(text);
    // The caller's own text is a new draft: undo does not reach back into
    // the one before (the item just added, say).
    m_textView->document()->clearUndoRedoStacks();
}

void EditorView::setMentionCandidates(const QList<BoardUser>& candidates)
{
    m_model.setMentionCandidates(candidates);
}

void EditorView::setPrimaryActionInFlight(bool inFlight)
{
    m_model.setPrimaryActionInFlight(inFlight);
}

// Releasing focus acts only when the focus is inside this editor, so a late request cannot take
// the keyboard from another control.
void EditorView::setEditorFocused(bool focused)
{
    if (focused) {
        if (!m_textView->hasFocus())
            m_textView->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
        // From the text or one of the editor's buttons: the window takes it home.
        focus->clearFocus();
    }
}

EmojiPalette* EditorView::emojiPalette() const
{
    return m_colonPalette ? m_colonPalette->findChild<EmojiPalette*>() : nullptr;
}

void EditorView::showEditorText(const QString& editorText, const TextRange& selection)
{
    // Text first: the selection's offsets count in the new text and may lie beyond the end of the
    // old one.
    m_textView->setRawText(editorText);
    m_textView->setSelection(selection);
}

// Copies the model's state into the counter, primary button, spinner and placeholder. It keeps no
// state of its own, so running it again is harmless.
void EditorView::refresh()
{
    const int remaining = m_model.remainingCharacters();
    m_counter->setText(QString::number(remaining));
    m_counter->setAccessibleName(QStringLiteral("%1 characters remaining").arg(remaining));
    QColor tone = Palette::secondaryLabel();
    if (m_model.counterTone() == EditorViewModel::CounterTone::Over)
        tone = Palette::systemRed();
    else if (m_model.counterTone() == EditorViewModel::CounterTone::Warning)
        tone = systemOrange();
    QPalette counterPalette = m_counter->palette();
    counterPalette.setColor(QPalette::WindowText, tone);
    m_counter->setPalette(counterPalette);

    const bool inFlight = m_model.isPrimaryActionInFlight();
    m_primary->setText(inFlight ? QString() : m_model.primaryTitle());
    m_primary->setEnabled(m_model.canSubmit());
    m_spinner->setVisible(inFlight);
    if (inFlight) {
        // In the button's own coordinates: a button 80 wide and a spinner 14 wide give x = 33.
        m_spinner->move((m_primary->width() - m_spinner->sizeHint().width()) / 2,
                        (m_primary->height() - m_spinner->sizeHint().height()) / 2);
        m_spinner->start();
    } else {
        m_spinner->stop();
    }

    m_placeholder->setText(m_model.placeholder());
    // No layout sizes the label, so it must be fitted again after each change of text, up to the
    // maximum width set in eventFilter().
    m_placeholder->adjustSize();
    m_placeholder->setVisible(m_model.isPlaceholderVisible());
}

void EditorView::refreshSuggestions()
{
    const bool showing = m_model.isShowingSuggestions();
    // When the row is being hidden it keeps its last chips; they are replaced the next time there
    // are suggestions to show.
    if (showing)
        m_chips->setCandidates(m_model.suggestions(), m_model.highlightedMentionId());
    m_chips->setShown(showing);
}

// Runs what the dispatcher chose for this editor; the value is an EditorShortcutDispatcher::Action
// passed as an int. Submit and cancel go through the model, the same way as the footer's buttons.
void EditorView::perform(int action)
{
    switch (EditorShortcutDispatcher::Action(action)) {
    case EditorShortcutDispatcher::Action::InsertNewline:
        m_textView->insertNewline();
        break;
    case EditorShortcutDispatcher::Action::InsertLineBreak:
        m_textView->insertLineBreak();
        break;
    case EditorShortcutDispatcher::Action::Submit:
        m_model.submit();
        break;
    case EditorShortcutDispatcher::Action::Cancel:
        m_model.cancel();
        break;
    case EditorShortcutDispatcher::Action::None:
        break;
    }
}

// Opens a fresh palette at the caret, closing one still open, and moves the keyboard to its search
// field. The popover deletes itself on closing, but Qt defers that to the event loop, so closing
// it from within the palette's own signal is sound.
void EditorView::openColonPalette()
{
    if (m_colonPalette)
        m_colonPalette->close();
    auto* popover = new Popover(this);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto* palette = new EmojiPalette(popover);
    popover->setContentWidget(palette);
    connect(palette, &EmojiPalette::emojiPicked, this, [this, popover](const QString& emoji) {
        popover->close();
        // Typed at the caret, right after the colon, which then gives way to it.
        EmojiPickerView::insertInto(m_textView, emoji);
    });
    m_colonPalette = popover;
    popover->showAnchored(m_textView, m_textView->caretRect(), Popover::Edge::Below);
    palette->searchField()->setFocus();
}

// The same button opens and closes the cheatsheet, so at most one is open per editor.
void EditorView::toggleCheatsheet()
{
    if (m_cheatsheet) {
        m_cheatsheet->close();
        return;
    }
    auto* popover = new Popover(this);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setContentWidget(new MarkdownCheatsheetView(MarkdownCheatsheetView::defaultEntries(), popover));
    m_cheatsheet = popover;
    popover->showAnchored(m_cheatsheetButton, Popover::Edge::Below);
}

// Starts a session on the first real show. Spontaneous events come from the window system, such as
// a minimised window being restored, and must not reset the history or the caret.
void EditorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_appeared)
        return;
    m_appeared = true;
    m_model.appear();
    // Each time the editor opens, its history starts with the text it opens on.
    m_textView->document()->clearUndoRedoStacks();
    refreshSuggestions();
    // On the next turn: caret at the end, and the keyboard goes to the new editor.
    QTimer::singleShot(0, this, [this] {
        // The editor may have been hidden again before this turn came; then neither the caret nor
        // the focus is touched.
        if (!m_appeared)
            return;
        // Counted in the text the view shows, so five units give {5, 0}. Both the model and the
        // view are told, to keep their selections equal.
        const TextRange end{m_model.editorText().size(), 0};
        m_model.setSelection(end);
        m_textView->setSelection(end);
        if (m_focusOnAppear)
            setEditorFocused(true);
    });
}

// Ends the session showEvent() began, also when a parent is hidden. Clearing m_appeared lets the
// next show begin a new one.
void EditorView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous() || !m_appeared)
        return;
    m_appeared = false;
    m_model.disappear();
    refreshSuggestions();
}

// Paints the text area's frame and keeps the placeholder within the text view's width. Other
// events, and the resize itself, go on to their widgets.
bool EditorView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_textArea && event->type() == QEvent::Paint) {
        QPainter painter(m_textArea);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half the 0.6 pen, so the whole stroke falls inside the area.
        const QRectF bounds = QRectF(m_textArea->rect()).adjusted(0.3, 0.3, -0.3, -0.3);
        QPainterPath shape;
        shape.addRoundedRect(bounds, 1, 1);
        painter.fillPath(shape, Palette::mainContentBackground());
        painter.setPen(QPen(Palette::withAlpha(Palette::systemGray(), 0.35), 0.6));
        painter.drawPath(shape);
        // Replaces the area's own painting; its children still paint themselves on top.
        return true;
    }
    if (watched == m_textView && event->type() == QEvent::Resize) {
        // Sized again too: a width measured while the editor was not laid
        // out yet would otherwise cut the placeholder short.
        m_placeholder->setMaximumWidth(m_textView->width() - 12);
        m_placeholder->adjustSize();
    }
    return QWidget::eventFilter(watched, event);
}

void EditorView::paintEvent(QPaintEvent*)
{
    const Look look = lookFor(m_options.presentation);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so a 1.2 border needs an inset of 0.6 or its outer half
    // would be cut off at the widget's edge.
    const qreal half = look.borderWidth / 2;
    const QRectF bounds = QRectF(rect()).adjusted(half, half, -half, -half);
    QPainterPath shape;
    shape.addRoundedRect(bounds, look.cornerRadius, look.cornerRadius);
    if (m_options.showsContainerBackground)
        painter.fillPath(shape, Palette::itemCardBackground());
    // The width check is needed because Qt draws a pen of width 0 as a one-pixel line, not as
    // nothing.
    if (m_options.showsContainerBorder && look.borderWidth > 0) {
        painter.setPen(QPen(look.border, look.borderWidth));
        painter.drawPath(shape);
    }
}

} // namespace pellor
