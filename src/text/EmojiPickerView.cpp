/*
 * Opens an emoji palette in a popover and puts the picked emoji into a text widget. The
 * destination is settled before the popover takes the keyboard focus, and is held weakly until a
 * pick comes back.
 */
#include "text/EmojiPickerView.h"

#include "text/EmojiPalette.h"
#include "ui/Popover.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace pellor {

EmojiPickerView::EmojiPickerView(QWidget* parent)
    : IconButton(QStringLiteral("face-smiling"), QStringLiteral("Insert emoji…"), parent, 16)
{
    setAccessibleName(QStringLiteral("Insert emoji"));
    // The keys reach it (Ctrl+Tab from the text); a click leaves the caret where it is.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &EmojiPickerView::openPalette);
}

void EmojiPickerView::openPalette()
{
    // The pointer clears itself when the popover is deleted, so a second press closes an open
    // palette and a later one opens a new palette.
    if (m_popover) {
        m_popover->close();
        return;
    }
    m_target = m_textView ? m_textView.data() : QApplication::focusWidget();
    m_popover = showPalette(this, m_target);
}

Popover* EmojiPickerView::showPalette(QWidget* anchor, QWidget* target)
{
    auto* popover = new Popover(anchor);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto* palette = new EmojiPalette(popover);
    popover->setContentWidget(palette);
    // The target may be destroyed while the palette is open; the pointer is then null and
    // insertInto() does nothing.
    QPointer<QWidget> destination(target);
    connect(palette, &EmojiPalette::emojiPicked, popover, [popover, destination](const QString& emoji) {
        popover->close();
        insertInto(destination, emoji);
    });
    popover->showAnchored(anchor, Popover::Edge::Below);
    palette->searchField()->setFocus();
    return popover;
}

void EmojiPickerView::insertInto(QWidget* target, const QString& emoji)
{
    if (!target)
        return;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) {
        // textCursor() is a copy, but inserting through it edits the shared document and replaces
        // any selection.
        plain->textCursor().insertText(emoji);
    } else if (auto* line = qobject_cast<QLineEdit*>(target)) {
        line->insert(emoji);
    } else {
        // Other widgets get the emoji as committed input method text.
        QInputMethodEvent commit;
        commit.setCommitString(emoji);
        QCoreApplication::sendEvent(target, &commit);
    }
    target->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
}

} // namespace pellor
