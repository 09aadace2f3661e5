#include "app/ContentView.h"

#include "app/BoardListPlaceholder.h"
#include "app/ContentViewModel.h"
#include "app/RailPlaceholder.h"
#include "app/WorkspacePlaceholder.h"
#include "ui/Animations.h"
#include "ui/Palette.h"
#include "ui/ToastOverlay.h"
#include "ui/WindowChromeManager.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>

namespace pellor {

namespace {

// The platform's plain vertical rule between the rail and the rest.
class VerticalRule : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::hairline());
    }
};

} // namespace

ContentView::ContentView(ContentViewModel& model, BoardViewModel& boards, ModelContext& context, ToastManager& toasts,
                         QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_rail(new RailPlaceholder(model, this))
    , m_split(new QSplitter(Qt::Horizontal))
    , m_sidebar(new BoardListPlaceholder(boards, model, context))
    , m_workspace(new WorkspacePlaceholder(boards, model))
{
    setAutoFillBackground(false);
    auto* rule = new VerticalRule(this);
    rule->setFixedWidth(1);

    m_sidebar->setMinimumWidth(sidebarMinimumWidth);
    m_sidebar->setMaximumWidth(sidebarMaximumWidth);
    m_split->addWidget(m_sidebar);
    m_split->addWidget(m_workspace);
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(1);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({sidebarIdealWidth, 10000});
    m_split->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(Palette::hairline().name(QColor::HexArgb)));

    auto* contentArea = new QWidget(this);
    auto* areaLayout = new QHBoxLayout(contentArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(m_split);
    m_toasts = new ToastOverlay(toasts, contentArea);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_rail);
    layout->addWidget(rule);
    layout->addWidget(contentArea, 1);

    connect(&m_model, &ContentViewModel::sidebarHiddenChanged, this, &ContentView::showSidebarVisibility);
    connect(&m_model, &ContentViewModel::boardsOverviewPresentedChanged, this,
            &ContentView::showOverviewPresentation);
}

int ContentView::sidebarWidth() const
{
    return m_sidebar->isHidden() ? 0 : m_split->sizes().value(0);
}

void ContentView::setSidebarWidth(int width)
{
    const int total = m_split->width() > 0 ? m_split->width() : m_split->sizeHint().width();
    m_split->setSizes({width, std::max(total - width, 1)});
}

void ContentView::showSidebarVisibility()
{
    if (m_model.isSidebarHidden()) {
        const int current = m_split->sizes().value(0);
        if (current > 0)
            m_restoreSidebarWidth = current;
        // Let the column shrink below its minimum while it slides away.
        m_sidebar->setMinimumWidth(0);
        Animations::animate(this, "sidebarWidth", 0, sidebarAnimationMs, QEasingCurve::InOutQuad, [this] {
            if (m_model.isSidebarHidden())
                m_sidebar->hide();
        });
    } else {
        m_sidebar->setMinimumWidth(0);
        m_sidebar->show();
        setSidebarWidth(0);
        Animations::animate(this, "sidebarWidth", m_restoreSidebarWidth, sidebarAnimationMs,
                            QEasingCurve::InOutQuad, [this] {
                                if (!m_model.isSidebarHidden())
                                    m_sidebar->setMinimumWidth(sidebarMinimumWidth);
                            });
    }
}

void ContentView::showOverviewPresentation()
{
    // The overview covers the split view at once, without a fade of its own,
    // and the toast gives way to it.
    const bool presented = m_model.isBoardsOverviewPresented();
    m_split->setVisible(!presented);
    m_toasts->setSuppressed(presented);
    QTimer::singleShot(0, this, [this] { WindowChromeManager::configure(window()); });
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Each time the window comes on screen: chrome on the next turn, then the model's start-up.
    QTimer::singleShot(0, this, [this] {
        if (window()->isWindow() && window() != this)
            WindowChromeManager::configure(window());
    });
    m_model.appear();
}

void ContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::windowBackground());
    // A soft shade along the top that fades out within the top 15 % of the window.
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0, 0, 0, qRound(255 * 0.15)));
    shade.setColorAt(0.15, QColor(0, 0, 0, 0));
    painter.fillRect(rect(), shade);
}

} // namespace pellor
