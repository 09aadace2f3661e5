/*
 * Shows a proposed text in a scroll area above three right-aligned buttons and turns clicks and
 * keys into three signals. The widget takes the focus whenever it is shown, which is what brings
 * Return and Escape to its key handler. It neither closes itself nor changes the text, so whoever
 * listens has to act on the signal.
 */
#include "cards/ItemCardAIOverlay.h"

#include "text/MarkdownRenderer.h"
#include "ui/ActionButton.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pellor {

ItemCardAIOverlay::ItemCardAIOverlay(const QString& proposal, const QList<BoardUser>& mentionCandidates,
                                     QWidget* parent)
    : QWidget(parent)
    , m_renderer(new MarkdownRenderer(proposal, mentionCandidates))
    , m_accept(new ActionButton(tr("Accept"), ActionButtonStyle::Variant::Primary, this))
    , m_edit(new ActionButton(tr("Edit"), ActionButtonStyle::Variant::Secondary, this))
    , m_cancel(new ActionButton(tr("Cancel"), ActionButtonStyle::Variant::Secondary, this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    auto* scroll = new QScrollArea(this);
    // The renderer was made without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(m_renderer);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    // Has to come after setWidget, which switches the renderer's background fill on. Left on, it
    // would cover the rounded card drawn in paintEvent.
    m_renderer->setAutoFillBackground(false);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_accept);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    // The stretch gives all spare height to the text, so the buttons stay at the bottom edge.
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);

    m_accept->setToolTip(tr("Accept (Return)"));
    m_cancel->setToolTip(tr("Cancel (Esc)"));
    connect(m_accept, &QAbstractButton::clicked, this, &ItemCardAIOverlay::accepted);
    connect(m_edit, &QAbstractButton::clicked, this, &ItemCardAIOverlay::editRequested);
    connect(m_cancel, &QAbstractButton::clicked, this, &ItemCardAIOverlay::cancelled);
}

void ItemCardAIOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Return and Escape answer the proposal at once.
    setFocus(Qt::OtherFocusReason);
}

void ItemCardAIOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit accepted();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit cancelled();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ItemCardAIOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-point inset puts the 1-wide outline on whole pixels instead of smearing it over
    // two.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(shape, Palette::itemCardBackground());
    // A dark veil of alpha 30 out of 255. The next fill covers three quarters of it, so about 0.03
    // of darkening remains.
    painter.fillPath(shape, QColor(0, 0, 0, int(255 * 0.12)));
    painter.fillPath(shape, Palette::withAlpha(Palette::itemCardBackground(), 0.75));
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawPath(shape);
}

} // namespace pellor
