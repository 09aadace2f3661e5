/*
 * Lays a widget over a window's content and drives its coming and going from one animated level.
 * present builds the sheet, places it, moves the focus in and starts the level; each change of the
 * level then reaches presenceChanged, which updates the effect and the dimming. dismiss only gives
 * the focus back and turns the level round. The sheet hides, reports and deletes itself when the
 * level reaches 0.
 */
#include "ui/SheetOverlay.h"

#include "ui/AnimatedLevel.h"
#include "ui/ScaleFadeEffect.h"
#include "ui/WindowChromeManager.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QWheelEvent>

namespace pellor {

namespace {

constexpr int sheetMargin = 24;

} // namespace

SheetOverlay::SheetOverlay(QWidget* window, QWidget* content)
    : QWidget(window)
    , m_window(window)
    , m_content(content)
    , m_presence(new AnimatedLevel(motion(), this))
{
    setObjectName(QStringLiteral("sheetOverlay"));
    // The content behind takes no clicks while the sheet is up.
    setAttribute(Qt::WA_NoMousePropagation);
    // Makes the sheet the content's owner, and lets `of` find the sheet as the content's parent.
    m_content->setParent(this);
    connect(m_presence, &AnimatedLevel::changed, this, &SheetOverlay::presenceChanged);
    window->installEventFilter(this);
}

SheetOverlay* SheetOverlay::present(QWidget* window, QWidget* content, QWidget* focus)
{
    auto* sheet = new SheetOverlay(window, content);
    // Read before the focus moves into the sheet, or there would be nothing to go back to.
    sheet->m_returnFocus = window->focusWidget();
    sheet->layOut();
    sheet->m_effect = new ScaleFadeEffect(fromScale, content);
    // Set before anything is shown, so the first paint does not flash the content at full size.
    sheet->m_effect->setPresence(0.0);
    content->setGraphicsEffect(sheet->m_effect);
    content->show();
    sheet->show();
    const QList<QWidget*> chain = sheet->focusChain();
    if (!focus && !chain.isEmpty())
        focus = chain.first();
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    sheet->m_presence->setOn(true);
    return sheet;
}

SheetOverlay* SheetOverlay::of(const QWidget* content)
{
    return content ? qobject_cast<SheetOverlay*>(content->parentWidget()) : nullptr;
}

qreal SheetOverlay::presence() const
{
    return m_presence->level();
}

qreal SheetOverlay::contentScale() const
{
    return m_effect ? m_effect->scale() : 1.0;
}

void SheetOverlay::dismiss()
{
    if (m_dismissing)
        return;
    m_dismissing = true;
    // What stays on screen while it fades takes nothing any more.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Noted before the focus moves. It is true only when some widget has the focus, which makes
    // the clearFocus call below sound.
    const bool hadFocus = m_content->isAncestorOf(QApplication::focusWidget());
    // The QPointer is null if that widget was destroyed while the sheet was up.
    if (m_returnFocus && m_returnFocus->isVisible() && m_returnFocus->isEnabled())
        m_returnFocus->setFocus(Qt::OtherFocusReason);
    else if (hadFocus)
        QApplication::focusWidget()->clearFocus();
    m_presence->setOn(false);
}

void SheetOverlay::presenceChanged()
{
    const qreal presence = m_presence->level();
    if (presence >= 1.0 && !m_dismissing) {
        // At rest the sheet draws directly, not through the effect.
        m_content->setGraphicsEffect(nullptr);
        // Taking the effect off the widget deletes it, so the pointer must not outlive the call.
        m_effect = nullptr;
    } else {
        // The effect was dropped at rest; the way out needs a new one.
        if (!m_effect) {
            m_effect = new ScaleFadeEffect(fromScale, m_content);
            m_content->setGraphicsEffect(m_effect);
        }
        m_effect->setPresence(presence);
    }
    update();
    if (m_dismissing && presence <= 0.0) {
        hide();
        emit dismissed();
        // Deferred, because this runs inside a signal of m_presence and listeners to dismissed may
        // still use the sheet.
        deleteLater();
    }
}

void SheetOverlay::layOut()
{
    // The title band stays clear: the window can still be moved and closed.
    const int top = WindowChromeManager::isConfigured(m_window) ? WindowChromeManager::defaultTitlebarHeight() : 0;
    setGeometry(0, top, m_window->width(), std::max(0, m_window->height() - top));
    const int room = std::max(0, width() - 2 * sheetMargin);
    // The margin wins over the minimum width: in a window 500 wide the room is 452, so content
    // asking for 480 gets 452 and stands at x 24.
    const int width = std::min(std::max(m_content->sizeHint().width(), m_content->minimumWidth()), room);
    int height = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    // The same order for the height: raised to the minimum first, then cut to the room.
    height = std::min(std::max(height, m_content->minimumHeight()), std::max(0, this->height() - 2 * sheetMargin));
    m_content->setGeometry(QRect(QPoint((this->width() - width) / 2, (this->height() - height) / 2), QSize(width, height)));
}

QList<QWidget*> SheetOverlay::focusChain() const
{
    QList<QWidget*> chain;
    for (QWidget* widget = m_content->nextInFocusChain(); widget && widget != m_content;
         widget = widget->nextInFocusChain()) {
        // Ends the walk if the ring comes back to a collected widget without passing m_content.
        if (chain.contains(widget))
            break;
        // A widget with a focus proxy is left out, since focusing it would focus the proxy.
        if (m_content->isAncestorOf(widget) && widget->isVisibleTo(m_content) && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
            chain.append(widget);
    }
    return chain;
}

bool SheetOverlay::focusNextPrevChild(bool next)
{
    // Tab goes round the sheet, never out into the dimmed content.
    const QList<QWidget*> chain = focusChain();
    // True even with nowhere to go: it tells Qt that Tab has been dealt with.
    if (chain.isEmpty() || m_dismissing)
        return true;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    qsizetype to = 0;
    if (at < 0)
        to = next ? 0 : chain.size() - 1;
    else
        to = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool SheetOverlay::event(QEvent* event)
{
    // The window's own shortcuts (tab switching and the like) wait while the
    // sheet is up: its keys go to the sheet.
    if (event->type() == QEvent::ShortcutOverride && !m_dismissing) {
        // An accepted override reaches the focused widget as a plain key press and fires no
        // shortcut.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool SheetOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        layOut();
    return QWidget::eventFilter(watched, event);
}

void SheetOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Full presence gives an alpha of 102, half presence 51.
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * dimOpacity * std::clamp(presence(), 0.0, 1.0))));
}

void SheetOverlay::wheelEvent(QWheelEvent* event)
{
    // Accepted so that the wheel does not pass on to the window behind.
    event->accept();
}

} // namespace pellor
