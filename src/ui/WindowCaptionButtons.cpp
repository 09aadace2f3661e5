/*
 * Draws three round caption buttons in a row and connects them to closing, minimising and
 * maximising the window. The row is a child of that window and filters its events: it places and
 * raises itself again when the window is resized, shown or given new children, and repaints when
 * the window gains or loses activation. Each button takes its hover state from the row, so the
 * three change together.
 */
#include "ui/WindowCaptionButtons.h"

#include "ui/Palette.h"
#include "ui/WindowChromeManager.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace pellor {

namespace {

constexpr int buttonSize = 14;
constexpr int buttonSpacing = 8;
constexpr int leftInset = 12;

enum class Glyph { Close, Minimize, Zoom };

// A small round button that shows its glyph while the pointer is over the group.
class CaptionButton : public QAbstractButton {
public:
    CaptionButton(Glyph glyph, const QString& toolTip, QWidget* parent)
        : QAbstractButton(parent)
        , m_glyph(glyph)
    {
        setToolTip(toolTip);
        setAccessibleName(toolTip);
        setFixedSize(buttonSize, buttonSize);
        // A click on a caption button must not take the keyboard focus from the content.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool active = window()->isActiveWindow();
        // Asks the row, not the button, so the glyphs also show while the pointer is in a gap
        // between two buttons.
        const bool hovered = parentWidget()->underMouse();
        QColor fill = active ? QColor(92, 92, 98) : QColor(70, 70, 74);
        if (hovered && m_glyph == Glyph::Close)
            fill = Palette::systemRed(AppAppearance::dark);
        else if (hovered)
            fill = QColor(120, 120, 128);
        if (isDown())
            fill = fill.darker(125);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Leaves a circle 13 px across centred on (7, 7), so the glyph's strokes, with r = 3, run
        // from 4 to 10.
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawEllipse(circle);
        if (!hovered)
            return;
        painter.setPen(QPen(QColor(255, 255, 255, 220), 1.3, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = circle.center();
        const qreal r = 3;
        switch (m_glyph) {
        case Glyph::Close:
            painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
            painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
            break;
        case Glyph::Minimize:
            painter.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
            break;
        case Glyph::Zoom:
            painter.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
            painter.drawLine(c + QPointF(0, -r), c + QPointF(0, r));
            break;
        }
    }

private:
    Glyph m_glyph;
};

} // namespace

WindowCaptionButtons::WindowCaptionButtons(QWidget* window)
    : QWidget(window)
    , m_close(new CaptionButton(Glyph::Close, tr("Close"), this))
    , m_minimize(new CaptionButton(Glyph::Minimize, tr("Minimize"), this))
    , m_zoom(new CaptionButton(Glyph::Zoom, tr("Zoom"), this))
{
    setObjectName(QStringLiteral("windowCaptionButtons"));
    // Entering or leaving the row repaints it together with the buttons on it, which keeps their
    // shared hover look current.
    setAttribute(Qt::WA_Hover);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(buttonSpacing);
    layout->addWidget(m_close);
    layout->addWidget(m_minimize);
    layout->addWidget(m_zoom);

    connect(m_close, &QAbstractButton::clicked, window, &QWidget::close);
    connect(m_minimize, &QAbstractButton::clicked, window, &QWidget::showMinimized);
    // The window is also the connection's context, so the lambda can't run after the window is
    // gone.
    connect(m_zoom, &QAbstractButton::clicked, window, [window] {
        if (window->isMaximized())
            window->showNormal();
        else
            window->showMaximized();
    });

    window->installEventFilter(this);
    place();
    // A child created after its parent is on screen stays hidden until it is shown explicitly.
    show();
}

int WindowCaptionButtons::reservedWidth()
{
    // 12 + 3 * 14 + 2 * 8 + 12 = 82; the second inset is the gap between the buttons and the
    // content.
    return leftInset + 3 * buttonSize + 2 * buttonSpacing + leftInset;
}

bool WindowCaptionButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::ChildAdded:
        case QEvent::LayoutRequest:
            place();
            break;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            update();
            // The fill depends on whether the window is active, so the buttons need a repaint
            // although the pointer hasn't moved.
            for (QWidget* button : findChildren<QWidget*>())
                button->update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WindowCaptionButtons::place()
{
    const QSize size = sizeHint();
    // Centres the row in the title band: (28 - 14) / 2 = 7.
    const int top = (WindowChromeManager::defaultTitlebarHeight() - size.height()) / 2;
    setGeometry(leftInset, top, size.width(), size.height());
    raise();  // content added later must not cover the buttons
}

} // namespace pellor
