/*
 * Holds one set of levels per look, keyed by row or control id, and turns their steps into two
 * signals: the gap's go out as gapMoved, the others as repaintNeeded.
 */
#include "sidebar/SidebarRowLooks.h"

namespace pellor {

SidebarRowLooks::SidebarRowLooks(QObject* parent)
    : QObject(parent)
    , m_hover(Motion::hoverHighlight())
    , m_dropHover(Motion::spring(0.18, 0.9))
    , m_gap(Motion::easeInOut(0.1))
    , m_activeDivider(Motion::easeInOut(0.08))
    , m_controlHover(Motion::easeInOut(0.12))
    , m_slide(Motion::easeInOut(0.12))
{
    for (KeyedLevels* levels : {&m_hover, &m_dropHover, &m_activeDivider, &m_controlHover, &m_slide})
        connect(levels, &KeyedLevels::changed, this, &SidebarRowLooks::repaintNeeded);
    connect(&m_gap, &KeyedLevels::changed, this, &SidebarRowLooks::gapMoved);
}

void SidebarRowLooks::slide(const QUuid& row, int distance)
{
    // Added to what is left of a slide still on its way.
    m_slideDistances.insert(row, distance + slideOffset(row));
    // The distance has to be stored before this jump, as it reads the old level: 60 px half done
    // leaves 30, so a further 20 starts at 50.
    m_slide.jump(row, true);
    m_slide.setOn(row, false);
}

int SidebarRowLooks::slideOffset(const QUuid& row) const
{
    const qreal left = m_slide.level(row);
    return left > 0 ? qRound(m_slideDistances.value(row) * left) : 0;
}

QUuid SidebarRowLooks::colorControl(const QUuid& divider)
{
    // A version 5 UUID is derived from its inputs, so the same divider gives the same key each
    // time.
    return QUuid::createUuidV5(divider, QStringLiteral("color"));
}

QUuid SidebarRowLooks::deleteControl(const QUuid& divider)
{
    return QUuid::createUuidV5(divider, QStringLiteral("delete"));
}

} // namespace pellor
