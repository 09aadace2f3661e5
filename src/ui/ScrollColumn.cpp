#include "ui/ScrollColumn.h"

#include "ui/KeyboardFocusRing.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace pellor {

namespace {

// Room kept between a control brought into view and the column's edge.
constexpr int focusMargin = 16;

// Space pages the column that holds the focus, as on a web page; Shift+Space
// pages back.
class SpacePages : public QObject {
public:
    explicit SpacePages(QScrollArea* column)
        : QObject(column)
        , m_column(column)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_column || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() != Qt::Key_Space || (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier))
            return false;
        m_column->verticalScrollBar()->triggerAction(modifiers == Qt::ShiftModifier
                                                         ? QAbstractSlider::SliderPageStepSub
                                                         : QAbstractSlider::SliderPageStepAdd);
        return true;
    }

private:
    QScrollArea* m_column;
};

} // namespace

QScrollArea* ScrollColumn::install(QWidget* host, QWidget* content)
{
    auto* scroll = new QScrollArea(host);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a Tab stop of its own: Tab goes to the controls in it, and the
    // column scrolls to bring each one into view as it takes the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return scroll;
}

void ScrollColumn::restFocusOn(QScrollArea* column)
{
    // The column is no control: no ring round the whole of it while the
    // focus rests there.
    if (!column->property(KeyboardFocusRing::ownRingProperty).toBool()) {
        column->setProperty(KeyboardFocusRing::ownRingProperty, true);
        column->installEventFilter(new SpacePages(column));
    }
    // Still no Tab stop: once the focus has left, Tab goes round the controls.
    column->setFocus(Qt::OtherFocusReason);
}

void ScrollColumn::keepFocusInView(QScrollArea* column)
{
    // The column's range changes once its content has its new height and
    // every control its new place.
    QObject::connect(column->verticalScrollBar(), &QScrollBar::rangeChanged, column, [column] {
        QWidget* focus = column->window()->focusWidget();
        if (!focus || !column->widget() || !column->widget()->isAncestorOf(focus) || !focus->isVisible())
            return;
        // Up or down only: the column never slides sideways.
        column->ensureWidgetVisible(focus, 0, focusMargin);
    });
}

} // namespace pellor
