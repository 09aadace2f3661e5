/*
 * Turns a QPlainTextEdit into an editor that tells typed edits, undo or redo steps and changes
 * made by code apart. Document changes arrive in onContentsChanged: m_programmatic silences those
 * made by code, m_inHistory turns a step into textRestored, and the rest go out as textEdited.
 * m_lastText holds the text last seen, which filters out changes of format alone. A lone colon
 * asks for the emoji palette, and its index waits in m_colonTrigger until an emoji lands behind it
 * and the colon is taken out.
 */
#include "text/MarkdownTextEditor.h"

#include "ui/Palette.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>

#include <unicode/uchar.h>

#include <memory>

namespace pellor {

MarkdownTextEditor::MarkdownTextEditor(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setBackgroundVisible(false);
    setTabChangesFocus(false);
    document()->setDocumentMargin(0);
    setViewportMargins(6, 8, 6, 8);
    QFont font = this->font();
    font.setPointSize(fontPointSize);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Palette::primaryText());
    setPalette(palette);
    viewport()->setAutoFillBackground(false);

    connect(this, &QPlainTextEdit::textChanged, this, &MarkdownTextEditor::onContentsChanged);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &MarkdownTextEditor::onCursorMoved);
    connect(this, &QPlainTextEdit::selectionChanged, this, &MarkdownTextEditor::onCursorMoved);
}

// Each separator is swapped for one "\n", so an index into this string is also a cursor position
// in the document. The other methods rely on that.
QString MarkdownTextEditor::rawText() const
{
    QString text = document()->toRawText();
    for (QChar& unit : text) {
        if (unit == QChar::ParagraphSeparator || unit == QChar::LineSeparator)
            unit = u'\n';
    }
    return text;
}

void MarkdownTextEditor::setRawText(const QString& text)
{
    const QString current = rawText();
    if (current == text)
        return;
    // Replace only what differs, so the undo history and the view stay put.
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(current.size(), text.size());
    while (prefix < shorter && current.at(prefix) == text.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    // The suffix may not run into the prefix. From "aa" to "aaa" the prefix is 2 and the shorter
    // length 2, so the suffix stays 0 and one "a" is inserted.
    while (suffix < shorter - prefix && current.at(current.size() - 1 - suffix) == text.at(text.size() - 1 - suffix))
        ++suffix;
    m_programmatic = true;
    QTextCursor cursor(document());
    // A rewrite is one step of the undo history, so an undo gives back what
    // was typed ("->" for "→"). Only the guard in front of an emoji joins the
    // edit that called for it: it is no step the user could see.
    const QString removed = current.mid(prefix, current.size() - prefix - suffix);
    const QString inserted = text.mid(prefix, text.size() - prefix - suffix);
    // Joining both sides covers either direction: a single U+200B put in with nothing removed, or
    // removed with nothing put in.
    const bool guardOnly = (removed + inserted) == QString(QChar(0x200B));
    if (guardOnly && document()->availableUndoSteps() > 0)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    // The new text goes in before the old comes out: the step then ends in a
    // removal, which the characters typed next do not merge into.
    cursor.setPosition(int(current.size() - suffix));
    cursor.insertText(inserted);
    cursor.setPosition(int(prefix));
    cursor.setPosition(int(current.size() - suffix), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    m_lastText = text;
    m_programmatic = false;
}

TextRange MarkdownTextEditor::selection() const
{
    const QTextCursor cursor = textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

// A missing selection, or one that starts past the end, becomes a caret at the end. With length 5,
// {3, 10} gives {3, 2} and {9, 1} gives {5, 0}.
TextRange MarkdownTextEditor::clamp(const TextRange& selection, qsizetype length)
{
    if (selection.isNone() || selection.location > length)
        return {length, 0};
    return {selection.location, std::max<qsizetype>(0, std::min(selection.length, length - selection.location))};
}

void MarkdownTextEditor::setSelection(const TextRange& selection)
{
    const TextRange clamped = clamp(selection, rawText().size());
    // selection() reports from the lower end, so a selection dragged backwards over the same range
    // counts as equal and keeps its direction.
    if (clamped == this->selection())
        return;
    m_programmatic = true;
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(clamped.location));
    cursor.setPosition(int(clamped.end()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    m_programmatic = false;
    ensureCursorVisible();
}

void MarkdownTextEditor::insertNewline()
{
    // A handler that returns true has dealt with the key itself; with no handler, or on false, a
    // plain newline goes in. insertLineBreak never asks it.
    if (m_onInsertNewline && m_onInsertNewline())
        return;
    textCursor().insertText(QStringLiteral("\n"));
    ensureCursorVisible();
}

void MarkdownTextEditor::insertLineBreak()
{
    textCursor().insertText(QStringLiteral("\n"));
    ensureCursorVisible();
}

QRect MarkdownTextEditor::caretRect() const
{
    // cursorRect() counts from the viewport, which the margins push inwards, so the offset turns
    // it into this widget's coordinates.
    return cursorRect().translated(viewport()->pos());
}

bool MarkdownTextEditor::containsEmoji(QStringView text)
{
    for (const char32_t scalar : text.toUcs4()) {
        const auto c = UChar32(scalar);
        if (u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION))
            return true;
        // Unicode also gives the Emoji property to ASCII digits, "#" and "*", so that test starts
        // above 0x7F.
        if (scalar > 0x7F && u_hasBinaryProperty(c, UCHAR_EMOJI))
            return true;
    }
    return false;
}

void MarkdownTextEditor::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries the keypad modifier; masking it makes that key act like
    // Return.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (isReturn && modifiers == Qt::NoModifier) {
        insertNewline();
        return;
    }
    if (isReturn && modifiers == Qt::ShiftModifier) {
        insertLineBreak();
        return;
    }
    // Caught before the base class, whose own undo would run without m_inHistory and be reported
    // as typing.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        stepThroughHistory(event->matches(QKeySequence::Redo));
        event->accept();
        return;
    }
    // Tab types a tab here; Ctrl+Tab (Ctrl+Shift+Tab back) leaves the text
    // for the next control, the desktop's way out of a text view.
    const bool isTab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (isTab && (modifiers & ~Qt::ShiftModifier) == Qt::ControlModifier) {
        const bool forward = event->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
        // Past the text view's own rule, which keeps focus while Tab types.
        QWidget::focusNextPrevChild(forward);
        event->accept();
        return;
    }
    if ((isReturn && (modifiers & Qt::ControlModifier)) || event->key() == Qt::Key_Escape) {
        // Submit and cancel belong to the editor around this view.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MarkdownTextEditor::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    // The menu's Undo and Redo go the same way as the keys.
    for (QAction* action : menu->actions()) {
        const bool undo = action->objectName() == u"edit-undo";
        if (!undo && action->objectName() != u"edit-redo")
            continue;
        // Left connected, the standard slot would run as well, and one click would take two steps.
        action->disconnect();
        connect(action, &QAction::triggered, this, [this, undo] { stepThroughHistory(!undo); });
    }
    menu->exec(event->globalPos());
}

void MarkdownTextEditor::stepThroughHistory(bool forward)
{
    // The text change is signalled while undo() or redo() runs, so the flag has to be set around
    // the call.
    m_inHistory = true;
    if (forward)
        redo();
    else
        undo();
    m_inHistory = false;
    ensureCursorVisible();
}

void MarkdownTextEditor::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    emit focusChanged(true);
}

void MarkdownTextEditor::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    emit focusChanged(false);
}

bool MarkdownTextEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

void MarkdownTextEditor::insertFromMimeData(const QMimeData* source)
{
    // Plain text only; other programs' line ends become "\n".
    QString text = source->text();
    // Pairs go first; otherwise "a\r\nb" would end up with two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    textCursor().insertText(text);
    ensureCursorVisible();
}

void MarkdownTextEditor::onContentsChanged()
{
    if (m_programmatic)
        return;
    QString text = rawText();
    if (text == m_lastText)
        return; // a format-only change
    if (m_inHistory) {
        m_lastText = text;
        emit textRestored(text, selection());
        return;
    }
    // Done before the text is stored and announced, so listeners get one edit with the colon
    // already gone.
    if (replaceColonWithEmoji())
        text = rawText();
    m_lastText = text;
    emit textEdited(text, selection());
    ensureCursorVisible();
    // Comes after the signal, since a listener may have rewritten the text through setRawText,
    // which updates m_lastText.
    if (m_emojiShortcuts)
        checkColonTrigger();
}

void MarkdownTextEditor::onCursorMoved()
{
    if (m_programmatic)
        return;
    emit selectionEdited(selection());
}

// Fires for a caret right behind a colon that has whitespace or a text edge on both sides. "hi :"
// with the caret at 4 stores 3; "10:" does not, as a digit precedes the colon.
void MarkdownTextEditor::checkColonTrigger()
{
    const TextRange caret = selection();
    const QString text = m_lastText;
    const qsizetype p = caret.location;
    if (caret.length != 0 || p < 1 || p > text.size())
        return;
    if (text.at(p - 1) != u':')
        return;
    if (p - 1 > 0 && !text.at(p - 2).isSpace())
        return;
    if (p < text.size() && !text.at(p).isSpace())
        return;
    // Stored before the signal, so a slot that inserts an emoji at once finds the trigger set.
    m_colonTrigger = p - 1;
    emit emojiPaletteRequested();
}

bool MarkdownTextEditor::replaceColonWithEmoji()
{
    if (!m_colonTrigger)
        return false;
    const QString text = rawText();
    const qsizetype p = *m_colonTrigger;
    // The index does not move with edits made earlier in the text, so it is dropped once no colon
    // stands there. While the colon remains, other text behind it leaves the trigger waiting.
    if (p >= text.size() || text.at(p) != u':') {
        m_colonTrigger.reset();
        return false;
    }
    if (p + 1 >= text.size())
        return false;
    // An emoji can span several UTF-16 units, so the whole grapheme behind the colon is tested.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(p + 1);
    const qsizetype next = finder.toNextBoundary();
    if (next <= p + 1)
        return false;
    if (!containsEmoji(QStringView(text).mid(p + 1, next - p - 1)))
        return false;
    // With the trigger at 3, "hi :😀" has its caret at 6; removing the colon moves it to 5. The
    // lower bound p keeps a caret that stood further left from landing before the emoji.
    const qsizetype caret = selection().location;
    // Removing the colon signals another text change, which must not enter onContentsChanged a
    // second time.
    m_programmatic = true;
    QTextCursor cursor(document());
    cursor.setPosition(int(p));
    cursor.setPosition(int(p + 1), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QTextCursor moved = textCursor();
    moved.setPosition(int(std::max(caret - 1, p)));
    setTextCursor(moved);
    m_programmatic = false;
    m_colonTrigger.reset();
    return true;
}

} // namespace pellor
