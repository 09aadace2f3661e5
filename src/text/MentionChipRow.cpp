#include "text/MentionChipRow.h"

#include "text/MentionChip.h"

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
    m_layout->addStretch();
    setWidget(m_content);
    setFixedHeight(24 + 10 + 8 + 2);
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
    for (auto* chip : m_content->findChildren<MentionChip*>())
        chip->setHighlighted(highlighted && chip->user().userId == *highlighted);
}

} // namespace pellor
