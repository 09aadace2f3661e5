#include "settings/DangerConfirmationDialog.h"

#include "account/AccountFonts.h"
#include "account/AccountLabel.h"
#include "ui/ActionButton.h"
#include "ui/Animations.h"
#include "ui/Palette.h"
#include "ui/PrimaryActionColor.h"
#include "ui/WindowOutline.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace pellor {

DangerConfirmationDialog::DangerConfirmationDialog(const QString& title, const QString& message,
                                                   const QString& primaryButtonTitle, const QColor& primaryColor,
                                                   std::function<void()> confirmAction, QWidget* parent)
    : QDialog(parent)
    , m_title(new AccountLabel(title, AccountFonts::sized(14, QFont::DemiBold), Palette::primaryText()))
    , m_message(new AccountLabel(message, AccountFonts::callout(), Palette::secondaryLabel()))
    , m_cancel(new ActionButton(tr("Cancel"), ActionButtonStyle::Variant::Secondary))
    , m_primary(new ActionButton(primaryButtonTitle, ActionButtonStyle::Variant::Primary))
    , m_confirm(std::move(confirmAction))
{
    setWindowTitle(title);
    // An alert over its window: no title bar of its own, just an edge.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    new WindowOutline(this);
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(360);

    for (QLabel* label : {m_title, m_message}) {
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 22);
    column->setSpacing(18);
    column->addStretch(1);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    column->addLayout(texts);

    // The colour reaches only the primary button.
    PrimaryActionColor::set(m_primary, primaryColor);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_primary);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);

    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_primary, &QAbstractButton::clicked, this, [this] {
        if (m_confirm)
            m_confirm();
    });
}

QString DangerConfirmationDialog::title() const
{
    return m_title->text();
}

QString DangerConfirmationDialog::message() const
{
    return m_message->text();
}

DangerConfirmationDialog* DangerConfirmationDialog::present(QWidget* parent, const QString& title,
                                                            const QString& message, const QString& primaryButtonTitle,
                                                            const QColor& primaryColor,
                                                            std::function<void()> confirmAction)
{
    auto* dialog = new DangerConfirmationDialog(title, message, primaryButtonTitle, primaryColor,
                                                std::move(confirmAction), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void DangerConfirmationDialog::keyPressEvent(QKeyEvent* event)
{
    // Return confirms (the primary button is the default action); Escape
    // falls through to the dialog's own cancel.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (m_primary->isEnabled())
            m_primary->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DangerConfirmationDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Confirmations fade in rather than appear at once, as their sheet opens.
    setWindowOpacity(0.0);
    Animations::animate(this, "windowOpacity", 1.0, Motion::easeInOut(0.2));
}

void DangerConfirmationDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::windowBackground());
}

} // namespace pellor
