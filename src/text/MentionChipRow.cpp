/*
 * Shows the suggested members as a horizontal strip of chips that grows and fades in, and shrinks
 * and fades out. New candidates rebuild the chips and a new highlight only restyles them; clicks
 * and hovers are passed on as signals with the member. Showing or hiding animates the reveal
 * property, whose setter drives both the preferred height and the opacity. The widget stays
 * visible until a closing animation has ended.
 */
#include "text/MentionChipRow.h"

#include "text/MentionChip.h"

#include "ui/Animations.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QScrollBar>

namespace pellor {

MentionChipRow::MentionChipRow(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    setPalette(palette);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_layout = new QHBoxLayout(m_content);
    m_layout->setContentsMargins(6, 4, 6, 4);
    m_layout->setSpacing(10);
    // This trailing stretch keeps the chips to the left and stays the last layout item;
    // setCandidates relies on that.
    m_layout->addStretch();
    setWidget(m_content);
    // The chips keep their height and show from the bottom up while the row grows.
    m_content->setMinimumHeight(rowHeight);
    // Only the preferred height moves on the way, so the window's size limits stay put.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    hide();
}

QSize MentionChipRow::sizeHint() const
{
    // The reveal may leave the range 0 to 1 on a spring: 0.5 gives 22 and 1.1 gives 48, while a
    // negative value is held at 0.
    return {QScrollArea::sizeHint().width(), std::max(0, qRound(rowHeight * m_reveal))};
}

QSize MentionChipRow::minimumSizeHint() const
{
    // The full height is demanded only at rest. Once hiding starts, m_shown is already false, so
    // the minimum drops to 0 and the row can shrink.
    const bool settledShown = m_shown && m_reveal == 1.0;
    return {0, settledShown ? rowHeight : 0};
}

void MentionChipRow::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The content stays at least rowHeight tall, so in a shorter viewport scrolling to the end
    // shows its bottom part.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void MentionChipRow::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    if (shown)
        show();
    // The callback reads m_shown when it runs, not the value at the start, so a row reopened in
    // the meantime is not hidden.
    Animations::animate(this, "reveal", shown ? 1.0 : 0.0, Motion::spring(0.22, 0.85), [this] {
        if (!m_shown)
            hide();
    });
}

void MentionChipRow::setReveal(qreal reveal)
{
    m_reveal = reveal;
    updateGeometry();
    const qreal opacity = std::clamp(reveal, 0.0, 1.0);
    if (opacity < 1.0) {
        if (!m_fade) {
            m_fade = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(m_fade);
        }
        m_fade->setOpacity(opacity);
    } else if (m_fade) {
        // Setting no effect makes the widget delete the old one, so the pointer has to be cleared
        // with it. The next fade then creates a new effect.
        setGraphicsEffect(nullptr);
        m_fade = nullptr;
    }
}

QWidget* MentionChipRow::chip(const QUuid& userId) const
{
    for (auto* chip : m_content->findChildren<MentionChip*>()) {
        if (chip->user().userId == userId)
            return chip;
    }
    return nullptr;
}

void MentionChipRow::setCandidates(const QList<BoardUser>& candidates, const std::optional<QUuid>& highlighted)
{
    m_highlighted = highlighted;
    // An unchanged list keeps its chips, so a mere highlight change lets them animate instead of
    // replacing them.
    if (candidates != m_candidates) {
        m_candidates = candidates;
        // The chips are few and short-lived: make them anew for each list.
        while (m_layout->count() > 1) {
            QLayoutItem* item = m_layout->takeAt(0);
            delete item->widget();
            delete item;
        }
        int at = 0;
        for (const BoardUser& user : candidates) {
            auto* chip = new MentionChip(user, m_content);
            connect(chip, &QAbstractButton::clicked, this, [this, chip] { emit chipClicked(chip->user()); });
            connect(chip, &MentionChip::hovered, this, &MentionChipRow::chipHovered);
            connect(chip, &MentionChip::left, this, &MentionChipRow::chipLeft);
            m_layout->insertWidget(at++, chip);
        }
    }
    // This also runs for an unchanged list; without a highlighted id it turns the highlight off on
    // every chip.
    for (auto* chip : m_content->findChildren<MentionChip*>())
        chip->setHighlighted(highlighted && chip->user().userId == *highlighted);
}

} // namespace pellor
