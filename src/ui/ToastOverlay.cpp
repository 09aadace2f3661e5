/*
 * Places a toast's bubble and its action button at the bottom of a host widget and animates the
 * two as one. The manager's signals lead to updateToast for the content and updatePresentation for
 * entering and leaving. The latter animates the presence property, whose setter turns one number
 * into opacity and vertical offset. m_presented is the state aimed for and m_presence the progress
 * towards it, so the widgets stay visible until the exit has run.
 */
#include "ui/ToastOverlay.h"

#include "boards/ToastManager.h"
#include "ui/Animations.h"
#include "ui/ToastActionButton.h"
#include "ui/ToastView.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>

namespace pellor {

ToastOverlay::ToastOverlay(ToastManager& manager, QWidget* host)
    : QObject(host)
    , m_manager(manager)
    , m_host(host)
    , m_view(new ToastView(host))
    , m_action(new ToastActionButton(host))
{
    // The two are siblings in the host, so each needs an opacity effect of its own.
    for (QWidget* part : parts()) {
        auto* opacity = new QGraphicsOpacityEffect(part);
        opacity->setOpacity(0);
        part->setGraphicsEffect(opacity);
        part->hide();
    }
    host->installEventFilter(this);

    connect(&m_manager, &ToastManager::toastChanged, this, &ToastOverlay::updateToast);
    connect(&m_manager, &ToastManager::isShowingChanged, this, &ToastOverlay::updatePresentation);
    updateToast();
    updatePresentation();
}

void ToastOverlay::setSuppressed(bool suppressed)
{
    if (m_suppressed == suppressed)
        return;
    m_suppressed = suppressed;
    // The overview covers the area at once, without the toast's transition.
    if (suppressed) {
        // With this cleared, a toast still showing when suppression ends counts as a change and
        // enters again.
        m_presented = false;
        setPresence(0);
        setShown(false);
        return;
    }
    updatePresentation();
}

void ToastOverlay::setPresence(qreal presence)
{
    m_presence = presence;
    for (QWidget* part : parts()) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(part->graphicsEffect()))
            effect->setOpacity(presence);
    }
    layoutView();
}

QRect ToastOverlay::restingGeometry(const ToastView& view, const QSize& hostSize)
{
    const QMargins shadow = ToastView::shadowMargins;
    const int bubbleWidth = std::max(0, std::min(ToastView::maximumBubbleWidth, hostSize.width() - 2 * inset));
    const int width = bubbleWidth + shadow.left() + shadow.right();
    const int height = view.heightForWidth(width);
    const int left = (hostSize.width() - bubbleWidth) / 2 - shadow.left();
    // The bubble's bottom edge, not the widget's, sits 24 px above the host's. In a host 600 high
    // with a widget 60 high, top is 600 - 24 - (60 - 10) = 526, and the bubble ends at 576.
    const int top = hostSize.height() - inset - (height - shadow.bottom());
    return {left, top, width, height};
}

bool ToastOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        layoutView();
    if (watched == m_host && event->type() == QEvent::ChildAdded && m_view->isVisible()) {
        m_view->raise();
        m_action->raise();
    }
    return QObject::eventFilter(watched, event);
}

void ToastOverlay::updateToast()
{
    // Without a toast the old content stays, so the bubble still has its text while it fades out.
    // The button takes the toast first because its size hint depends on the title.
    if (const auto& toast = m_manager.toast()) {
        m_action->setToast(*toast);
        m_view->setToast(*toast, m_action->sizeHint());
    }
    layoutView();
    setShown(!m_view->isHidden());  // the new toast may come with a button, or without
}

void ToastOverlay::updatePresentation()
{
    const bool present = !m_suppressed && m_manager.isShowing() && m_manager.toast().has_value();
    if (present == m_presented)
        return;
    // Must be set before layoutView, which skips a hidden bubble unless m_presented is true.
    m_presented = present;
    if (present) {
        layoutView();
        setShown(true);
        Animations::animate(this, "presence", 1.0, Animations::defaultDurationMs, QEasingCurve::OutCubic);
    } else {
        Animations::animate(this, "presence", 0.0, Animations::defaultDurationMs, QEasingCurve::InCubic, [this] {
            // A toast may have started to enter since the exit began; then the widgets must stay
            // visible.
            if (!m_presented)
                setShown(false);
        });
    }
}

void ToastOverlay::layoutView()
{
    // A hidden bubble is placed when it next shows: measuring its text on
    // every resize of the host (and once at start-up) is wasted work.
    if (!m_host || (!m_presented && m_view->isHidden()))
        return;
    QRect geometry = restingGeometry(*m_view, m_host->size());
    // At presence 0.25 the bubble lies 0.75 * 24 = 18 px below its resting place.
    geometry.translate(0, qRound((1.0 - m_presence) * travel));
    m_view->setGeometry(geometry);
    // actionRect is computed from the bubble's current size, so the bubble's geometry is set
    // first; the translation turns its coordinates into the host's.
    m_action->setGeometry(m_view->actionRect().translated(geometry.topLeft()));
}

QList<QWidget*> ToastOverlay::parts() const
{
    return {m_view, m_action};
}

void ToastOverlay::setShown(bool shown)
{
    m_view->setVisible(shown);
    m_action->setVisible(shown && m_view->showsAction());
    if (shown) {
        m_view->raise();
        m_action->raise();
    }
}

} // namespace pellor
