#include "ui/KeyboardFocusRing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QKeyEvent>

#include <utility>

namespace pellor {

namespace {

KeyboardFocusRing* installedRing = nullptr;

// A list (or its viewport) shows focus on its current row, not round itself.
QAbstractItemView* listOf(QWidget* widget)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        return view;
    return widget ? qobject_cast<QAbstractItemView*>(widget->parentWidget()) : nullptr;
}

bool drawsOwnRing(QWidget* widget)
{
    return listOf(widget) || widget->property(KeyboardFocusRing::ownRingProperty).toBool();
}

// Lists and controls with their own ring paint it (or stop painting it) now.
void repaintOwnRing(QWidget* widget)
{
    if (!widget)
        return;
    if (QAbstractItemView* view = listOf(widget))
        view->viewport()->update();
    else if (drawsOwnRing(widget))
        widget->update();
}

// Whether `widget` shows whole within the parents the ring lies above: the
// parents up to its window, a tool bar or a scrolling area's viewport (the
// ring is a child of that one and is cut with it).
bool showsWhole(const QWidget* widget)
{
    if (!widget->isVisible())
        return false;
    QRect shape = widget->geometry();
    for (const QWidget* parent = widget->parentWidget(); parent && !parent->isWindow();
         parent = parent->parentWidget()) {
        const QWidget* above = parent->parentWidget();
        if (parent->inherits("QToolBar") || parent->inherits("QAbstractScrollArea")
            || (above && above->inherits("QAbstractScrollArea")))
            return true;
        // A parent masked down to part of itself (a card growing into its editor) shows only that part.
        const QRect shown = parent->mask().isEmpty() ? parent->rect() : parent->mask().boundingRect();
        if (!shown.contains(shape))
            return false;
        shape.translate(parent->pos());
    }
    return true;
}

// The ring round the focused control. It lies above the control's parents,
// so it is drawn only while the control shows whole within them: where a
// parent cuts the control off (a bar growing out of its button, a card
// growing into its editor), it would stand outside the part that shows. It
// is drawn again with whatever repaints round the control, so it comes back
// once the control has arrived.
class RingFrame : public QFocusFrame {
public:
    using QFocusFrame::QFocusFrame;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (widget() && showsWhole(widget()))
            QFocusFrame::paintEvent(event);
    }
};

} // namespace

KeyboardFocusRing::KeyboardFocusRing(QObject* parent)
    : QObject(parent)
{
    installedRing = this;
    qApp->installEventFilter(this);
}

KeyboardFocusRing::~KeyboardFocusRing()
{
    if (installedRing == this)
        installedRing = nullptr;
    delete m_frame;
}

KeyboardFocusRing* KeyboardFocusRing::current()
{
    return installedRing;
}

bool KeyboardFocusRing::isKeyboardDriven()
{
    return installedRing && installedRing->m_keyboard;
}

bool KeyboardFocusRing::showsFocusOf(const QWidget* widget)
{
    return widget && widget->hasFocus() && isKeyboardDriven();
}

void KeyboardFocusRing::keysActed()
{
    if (!installedRing)
        return;
    installedRing->setKeyboardDriven(true);
    installedRing->follow(QApplication::focusWidget());
}

bool KeyboardFocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_lastInputWasKey = false;
        if (m_keyboard) {
            setKeyboardDriven(false);
            follow(nullptr);
        }
        break;
    case QEvent::KeyPress:
        m_lastInputWasKey = true;
        break;
    case QEvent::FocusIn: {
        if (!watched->isWidgetType())
            break;
        auto* widget = static_cast<QWidget*>(watched);
        // A dialog as it opens tells its first control "focus in, by Tab"
        // before its window has the keys, whatever opened it. The focus
        // comes the way the dialog was opened: by a key, with the ring; by
        // the pointer, without. The ring follows once the focus is really there.
        if (!widget->hasFocus()) {
            setKeyboardDriven(m_lastInputWasKey);
            break;
        }
        const bool handedOn = std::exchange(m_handedOn, false);
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            // Qt hands focus on "by Tab" also when the focused control is
            // hidden or disabled, a click's doing as often as a key's: that
            // keeps the way focus moved before.
            if (!handedOn)
                setKeyboardDriven(true);
            break;
        case Qt::MouseFocusReason:
            setKeyboardDriven(false);
            break;
        case Qt::MenuBarFocusReason:
            // The menu bar shows its own highlighted menu; no ring round the bar.
            follow(nullptr);
            return false;
        default:
            break; // a window or popup gave focus back: keep the way focus moved before
        }
        follow(m_keyboard ? widget : nullptr);
        break;
    }
    case QEvent::FocusOut:
        if (watched->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(watched);
            m_handedOn = !widget->isVisible() || !widget->isEnabled();
        }
        if (watched == m_focused)
            follow(nullptr);
        break;
    default:
        break;
    }
    return false;
}

void KeyboardFocusRing::setKeyboardDriven(bool keyboard)
{
    if (m_keyboard == keyboard)
        return;
    m_keyboard = keyboard;
    repaintOwnRing(m_focused);
}

void KeyboardFocusRing::follow(QWidget* widget)
{
    QWidget* previous = m_focused;
    m_focused = widget;
    repaintOwnRing(previous);
    repaintOwnRing(widget);
    QWidget* ringed = widget && !widget->isWindow() && !drawsOwnRing(widget) ? widget : nullptr;
    if (!ringed) {
        if (m_frame)
            m_frame->setWidget(nullptr);
        return;
    }
    // The frame lives with the control's parent and goes when it goes.
    if (!m_frame)
        m_frame = new RingFrame;
    m_frame->setWidget(ringed);
    m_frame->show();
}

} // namespace pellor
