/*
 * Builds and runs a confirmation with a cancel and a primary button, either as a sheet inside a
 * window or as a window of its own. Both ways of cancelling, the button and Escape, meet in
 * cancel(), which announces the answer and then dismisses. Return clicks the primary button, so
 * key and mouse share one path to the stored action. SheetOverlay::of() decides at each call
 * whether the dialog stands in a sheet, and dismiss() and isDismissing() follow its answer.
 */
#include "settings/DangerConfirmationDialog.h"

#include "account/AccountFonts.h"
#include "account/AccountLabel.h"
#include "ui/ActionButton.h"
#include "ui/Palette.h"
#include "ui/PrimaryActionColor.h"
#include "ui/SheetOverlay.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pellor {

DangerConfirmationDialog::DangerConfirmationDialog(const QString& title, const QString& message,
                                                   const QString& primaryButtonTitle, const QColor& primaryColor,
                                                   std::function<void()> confirmAction, QWidget* parent)
    : QWidget(parent)
    , m_title(new AccountLabel(title, AccountFonts::sized(14, QFont::DemiBold), Palette::primaryText()))
    , m_message(new AccountLabel(message, AccountFonts::callout(), Palette::secondaryLabel()))
    , m_cancel(new ActionButton(tr("Cancel"), ActionButtonStyle::Variant::Secondary))
    , m_primary(new ActionButton(primaryButtonTitle, ActionButtonStyle::Variant::Primary))
    , m_confirm(std::move(confirmAction))
{
    setWindowTitle(title);
    setMinimumWidth(preferredWidth);

    for (QLabel* label : {m_title, m_message}) {
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 22);
    column->setSpacing(18);
    // This stretch and the one after the buttons share spare height equally, which keeps the
    // content vertically centred.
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

    connect(m_cancel, &QAbstractButton::clicked, this, &DangerConfirmationDialog::cancel);
    connect(m_primary, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a dialog made without an action ignores the
        // click. The dialog stays up after the action has run.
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

DangerConfirmationDialog* DangerConfirmationDialog::present(QWidget* window, const QString& title,
                                                            const QString& message, const QString& primaryButtonTitle,
                                                            const QColor& primaryColor,
                                                            std::function<void()> confirmAction)
{
    auto* dialog = new DangerConfirmationDialog(title, message, primaryButtonTitle, primaryColor,
                                                std::move(confirmAction));
    // Cancel has the focus: a stray Return never destroys anything.
    SheetOverlay::present(window, dialog, dialog->m_cancel);
    return dialog;
}

void DangerConfirmationDialog::dismiss()
{
    if (SheetOverlay* sheet = SheetOverlay::of(this))
        sheet->dismiss();
    else
        hide();
}

bool DangerConfirmationDialog::isDismissing() const
{
    if (const SheetOverlay* sheet = SheetOverlay::of(this))
        return sheet->isDismissing();
    // Outside a sheet, being hidden stands for being gone. A top-level dialog that has not been
    // shown yet also counts as hidden, so cancel() does nothing on it.
    return isHidden();
}

void DangerConfirmationDialog::cancel()
{
    // A second Escape or click while the sheet is leaving stops here, so one dismissal emits
    // `cancelled` once.
    if (isDismissing())
        return;
    // The signal goes out before the dialog starts to leave. A directly connected slot must not
    // delete the dialog, as dismiss() still runs on it afterwards.
    emit cancelled();
    dismiss();
}

void DangerConfirmationDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad carries KeypadModifier; without the mask it would be taken for a
    // modified key. Real combinations such as Ctrl+Return go to QWidget and confirm nothing.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        cancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Return is the sheet's default action wherever the focus is, as in
        // any confirmation; Space presses the focused button.
        if (m_primary->isEnabled() && !event->isAutoRepeat())
            m_primary->click();
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

void DangerConfirmationDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (isWindow()) {
        painter.fillRect(rect(), Palette::windowBackground());
        return;
    }
    // A sheet: a rounded card on the dimmed window, with a hairline edge.
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset centres the 1-pixel pen on whole pixels: at width 360 the outline runs
    // from 0.5 to 359.5 and its stroke covers 0 to 360, so no edge is cut off. The corners outside
    // the card stay unpainted.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(card, Palette::windowBackground());
    painter.setPen(QPen(Palette::strongHairline(), 1));
    painter.drawPath(card);
}

} // namespace pellor
