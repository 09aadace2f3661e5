#pragma once

#include "ui/KeyedLevels.h"
#include "ui/RowHeightTransitions.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QUuid>

namespace pellor {

struct ItemCardState;

// Where each painted card stands on its way between looks: the highlight's
// border, wash and shadow, the merge mark, the assignee button's hover, the
// line that says a text is cut, the AI layer (working, and a proposal's
// picture as it fades away), and the card's height
// while it opens, closes or turns into its editor. The column moves them
// towards each card's state; the delegate paints by them.
class ItemCardLooks : public QObject {
    Q_OBJECT

public:
    explicit ItemCardLooks(QObject* parent = nullptr);

    // Moves the card's looks towards its state now.
    void follow(const QUuid& itemId, const ItemCardState& state);
    void showHighlight(const std::optional<QUuid>& itemId) { m_highlight.setOnly(itemId); }

    qreal highlight(const QUuid& itemId) const { return m_highlight.level(itemId); }
    qreal merge(const QUuid& itemId) const { return m_merge.level(itemId); }
    qreal assigneeHover(const QUuid& itemId) const { return m_assigneeHover.level(itemId); }
    // 0 while a long text is cut, 1 once it shows whole.
    qreal expansion(const QUuid& itemId) const { return m_expansion.level(itemId); }
    qreal working(const QUuid& itemId) const { return m_working.level(itemId); }
    // A proposal's layer, once answered, fades from the card as the picture
    // it last showed (its widget is gone by then).
    void proposalLeaves(const QUuid& itemId, const QPixmap& picture);
    // The leaving proposal's picture and how much of it still shows; none
    // once it is gone.
    const QPixmap* leavingProposal(const QUuid& itemId) const;
    qreal leavingProposalLevel(const QUuid& itemId) const { return m_leavingProposal.level(itemId); }
    // Rows coming into or leaving the column (the archived section opening
    // or closing): 0 all there, 1 gone.
    KeyedLevels& absence() { return m_absence; }
    const KeyedLevels& absence() const { return m_absence; }
    RowHeightTransitions& heights() { return m_heights; }

signals:
    void repaintNeeded(const QUuid& itemId);
    // A row's presence moved on (it changes the row's height).
    void presenceStepped(const QUuid& itemId);
    // The card's height moved on: the column should lay its row out again.
    void heightStepped(const QUuid& itemId);

private:
    KeyedLevels m_highlight;
    KeyedLevels m_merge;
    KeyedLevels m_assigneeHover;
    KeyedLevels m_expansion;
    KeyedLevels m_working;
    KeyedLevels m_leavingProposal;
    QHash<QUuid, QPixmap> m_leavingPictures;
    KeyedLevels m_absence;
    RowHeightTransitions m_heights;
};

} // namespace pellor
