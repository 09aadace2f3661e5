#include "sidebar/SidebarRowLooks.h"

namespace pellor {

SidebarRowLooks::SidebarRowLooks(QObject* parent)
    : QObject(parent)
    , m_hover(Motion::hoverHighlight())
    , m_dropHover(Motion::spring(0.18, 0.9))
    , m_gap(Motion::easeInOut(0.1))
    , m_activeDivider(Motion::easeInOut(0.08))
    , m_controlHover(Motion::easeInOut(0.12))
{
    for (KeyedLevels* levels : {&m_hover, &m_dropHover, &m_activeDivider, &m_controlHover})
        connect(levels, &KeyedLevels::changed, this, &SidebarRowLooks::repaintNeeded);
    connect(&m_gap, &KeyedLevels::changed, this, &SidebarRowLooks::gapMoved);
}

QUuid SidebarRowLooks::colorControl(const QUuid& divider)
{
    return QUuid::createUuidV5(divider, QStringLiteral("color"));
}

QUuid SidebarRowLooks::deleteControl(const QUuid& divider)
{
    return QUuid::createUuidV5(divider, QStringLiteral("delete"));
}

} // namespace pellor
