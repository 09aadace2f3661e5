#pragma once

#include "ui/KeyedLevels.h"

#include <QHash>
#include <QObject>
#include <QUuid>

#include <optional>

namespace pellor {

// How far each sidebar row has come into its hovered, drop-hovered and
// gap-open looks, and a divider into its active look with its two controls.
// The list sets the flags; its delegate paints by the levels; every step
// asks for a repaint, and a gap that opens or closes for a new row height.
class SidebarRowLooks : public QObject {
    Q_OBJECT

public:
    explicit SidebarRowLooks(QObject* parent = nullptr);

    KeyedLevels& hover() { return m_hover; }
    KeyedLevels& dropHover() { return m_dropHover; }
    KeyedLevels& gap() { return m_gap; }
    KeyedLevels& activeDivider() { return m_activeDivider; }
    KeyedLevels& controlHover() { return m_controlHover; }
    // A row moved to another place in the list (a board dropped in a new
    // place) slides there from where it was drawn, `distance` pixels away.
    void slide(const QUuid& row, int distance);
    // How far the row is still drawn from its place.
    int slideOffset(const QUuid& row) const;
    const KeyedLevels& hover() const { return m_hover; }
    const KeyedLevels& dropHover() const { return m_dropHover; }
    const KeyedLevels& gap() const { return m_gap; }
    const KeyedLevels& activeDivider() const { return m_activeDivider; }
    const KeyedLevels& controlHover() const { return m_controlHover; }

    // The keys of a divider's two controls, for `controlHover`.
    static QUuid colorControl(const QUuid& divider);
    static QUuid deleteControl(const QUuid& divider);

signals:
    void repaintNeeded();
    void gapMoved(const QUuid& board);

private:
    KeyedLevels m_hover;
    KeyedLevels m_dropHover;
    KeyedLevels m_gap;
    KeyedLevels m_activeDivider;
    KeyedLevels m_controlHover;
    KeyedLevels m_slide;
    QHash<QUuid, int> m_slideDistances;
};

} // namespace pellor
