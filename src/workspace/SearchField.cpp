/*
 * A frameless, transparent line edit that takes the focus when its host hands it a new token and
 * reports Escape as a signal.
 */
#include "workspace/SearchField.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace pellor {

SearchField::SearchField(const QUuid& initialToken, QWidget* parent)
    : QLineEdit(parent)
    , m_focusToken(initialToken)
{
    setFrame(false);
    setPlaceholderText(tr("Search"));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
}

void SearchField::setFocusToken(const QUuid& token)
{
    if (token == m_focusToken)
        return;
    // Stored before the focus is taken, so a request that finds the field hidden is spent and
    // needs another token.
    m_focusToken = token;
    QPointer<SearchField> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->window() && self->isVisible()) {
            self->activateWindow();
            self->setFocus(Qt::ShortcutFocusReason);
        }
    });
}

void SearchField::showText(const QString& text)
{
    // Setting equal text would still move the cursor to the end and clear the undo history while
    // the user types.
    if (this->text() != text)
        setText(text);
}

void SearchField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace pellor
