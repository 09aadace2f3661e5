/*
 * Builds a small sheet with one field for an invitation code and passes the trimmed code to a
 * callback. The Join button and the Return key both end in join(), and cleanedCode() decides for
 * the button as well as for join() whether there is anything to send.
 */
#include "settings/JoinBoardDialog.h"

#include "account/AccountFonts.h"
#include "account/AccountLabel.h"
#include "settings/SheetStyle.h"
#include "ui/ActionButton.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pellor {

JoinBoardDialog::JoinBoardDialog(std::function<void(QString code)> onJoin, QWidget* parent)
    : QDialog(parent)
    , m_onJoin(std::move(onJoin))
    , m_field(new QLineEdit)
    , m_cancel(new ActionButton(tr("Cancel"), ActionButtonStyle::Variant::Secondary))
    , m_join(new ActionButton(tr("Join"), ActionButtonStyle::Variant::Primary))
{
    setWindowTitle(tr("Join Board"));
    SheetStyle::prepareSheet(this, SheetStyle::sheetWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(new AccountLabel(tr("Join Board"), AccountFonts::sized(12, QFont::DemiBold), Palette::primaryText()));
    column->addWidget(new AccountLabel(tr("Enter an invitation code to join an existing board."), AccountFonts::caption(),
                                       Palette::secondaryLabel()));
    m_field->setPlaceholderText(tr("Invitation Code"));
    m_field->setAccessibleName(tr("Invitation Code"));
    SheetStyle::styleField(m_field);
    column->addWidget(m_field);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_cancel->setToolTip(tr("Cancel (Esc)"));
    m_join->setToolTip(tr("Join board (Return)"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_join);
    column->addSpacing(6);
    column->addLayout(buttons);

    // The field starts empty and emits nothing until it changes, so the button is disabled by
    // hand. Spaces alone trim to nothing and leave it disabled.
    m_join->setEnabled(false);
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_join->setEnabled(!cleanedCode(text).isEmpty()); });
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_join, &QAbstractButton::clicked, this, &JoinBoardDialog::join);
}

QString JoinBoardDialog::cleanedCode(const QString& typed)
{
    return typed.trimmed();
}

// The Return key gets here even while the button is disabled, so the empty code is checked again.
void JoinBoardDialog::join()
{
    const QString code = cleanedCode(m_field->text());
    if (code.isEmpty())
        return;
    if (m_onJoin)
        m_onJoin(code);
    accept();
    // Clearing emits textChanged, which disables Join again, so a dialog shown a second time
    // starts fresh.
    m_field->clear();
}

void JoinBoardDialog::keyPressEvent(QKeyEvent* event)
{
    // A plain Return is taken here, before QDialog would look for a default button; other keys,
    // Escape among them, go on to QDialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        join();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace pellor
