/*
 * Sets up one animated level for each look and relays their steps as signals: a change of look
 * asks for a repaint, while height and absence steps go out separately because they change the
 * row's layout. `follow` only sets targets from a card's state. The highlight is not among them,
 * since `showHighlight` gives it to one card at a time.
 */
#include "cards/ItemCardLooks.h"

#include "cards/ItemCardState.h"

namespace pellor {

ItemCardLooks::ItemCardLooks(QObject* parent)
    : QObject(parent)
    , m_highlight(Motion::easeInOut(0.25))
    , m_merge(Motion::spring(0.35, 0.8))
    , m_assigneeHover(Motion::hoverHighlight())
    , m_expansion(Motion::easeInOut(0.2))
    , m_working(Motion::standard())
    , m_leavingProposal(Motion::standard())
    , m_absence(Motion::easeInOut(0.2))
    , m_heights(Motion::easeInOut(0.2))
{
    for (KeyedLevels* levels : {&m_highlight, &m_merge, &m_assigneeHover, &m_expansion, &m_working, &m_leavingProposal})
        connect(levels, &KeyedLevels::changed, this, &ItemCardLooks::repaintNeeded);
    connect(&m_leavingProposal, &KeyedLevels::changed, this, [this](const QUuid& itemId) {
        if (m_leavingProposal.level(itemId) <= 0)
            m_leavingPictures.remove(itemId);
    });
    connect(&m_heights, &RowHeightTransitions::stepped, this, &ItemCardLooks::heightStepped);
    connect(&m_absence, &KeyedLevels::changed, this, &ItemCardLooks::presenceStepped);
}

void ItemCardLooks::follow(const QUuid& itemId, const ItemCardState& state)
{
    m_merge.setOn(itemId, state.isDropTargeted);
    m_assigneeHover.setOn(itemId, state.isHoveringAssigneeButton);
    m_expansion.setOn(itemId, state.isExpanded);
    m_working.setOn(itemId, state.magicState.isWorking);
}

void ItemCardLooks::proposalLeaves(const QUuid& itemId, const QPixmap& picture)
{
    // The picture goes in before the level moves, so a repaint the level asks for finds it. The
    // jump puts the level at full, and switching it off then lets it fade from there.
    m_leavingPictures.insert(itemId, picture);
    m_leavingProposal.jump(itemId, true);
    m_leavingProposal.setOn(itemId, false);
}

const QPixmap* ItemCardLooks::leavingProposal(const QUuid& itemId) const
{
    const auto found = m_leavingPictures.constFind(itemId);
    return found == m_leavingPictures.cend() ? nullptr : &*found;
}

} // namespace pellor
