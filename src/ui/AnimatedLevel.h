#pragma once

#include "ui/Motion.h"

#include <QObject>

class QWidget;

namespace pellor {

// A yes-or-no look shown with motion: its level runs from 0 (off) to 1
// (on) whenever the flag changes, from wherever it stands, so a painted
// widget can blend between its two looks. With animations off it jumps.
class AnimatedLevel : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal level READ level WRITE setLevel NOTIFY changed)

public:
    explicit AnimatedLevel(Motion motion, QObject* parent = nullptr);
    // Turning on and off may move differently.
    AnimatedLevel(Motion on, Motion off, QObject* parent = nullptr);
    // A level owned by `widget` that repaints it at every step.
    static AnimatedLevel* repainting(QWidget* widget, Motion motion);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    // Jumps to the flag's look without motion (a new board, a first show).
    void jumpTo(bool on);
    qreal level() const { return m_level; }
    // Blends two values by the level.
    qreal blend(qreal off, qreal on) const { return off + (on - off) * m_level; }

signals:
    void changed();

private:
    void setLevel(qreal level);

    Motion m_onMotion;
    Motion m_offMotion;
    bool m_on = false;
    qreal m_level = 0;
};

} // namespace pellor
