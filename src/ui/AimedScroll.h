#pragma once

#include "ui/Motion.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QScrollBar;
class QVariantAnimation;

namespace pellor {

// Scrolls a scroll bar to a place that may move while it gets there: rows
// measured on the way change where a row stands, so the target is asked
// again at every step. When something else moves the bar meanwhile (a list
// holding its first row in sight while rows above it settle), the scroll
// sets off from the bar's new place, so nothing jumps.
class AimedScroll : public QObject {
    Q_OBJECT

public:
    explicit AimedScroll(QScrollBar* bar, QObject* parent = nullptr);

    // Scrolls to `target()`, a value of the bar, with `motion`. A new scroll
    // on the way takes over from where the bar stands.
    void start(std::function<int()> target, const Motion& motion);
    void stop();
    bool isRunning() const;

private:
    void step(qreal progress);

    QPointer<QScrollBar> m_bar;
    QVariantAnimation* m_progress;
    std::function<int()> m_target;
    qreal m_from = 0;
    int m_lastSet = 0;
};

} // namespace pellor
