#include "app/MainWindow.h"

#include "app/AppCommands.h"
#include "app/ContentView.h"
#include "app/ContentViewModel.h"
#include "ui/Palette.h"
#include "ui/WindowCaptionButtons.h"
#include "ui/WindowChromeManager.h"
#include "ui/WindowDragArea.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace pellor {

// Tab from nowhere (nothing focused yet) starts the content's order too.
bool MainWindow::focusNextPrevChild(bool next)
{
    return (m_content && m_content->moveFocus(next)) || QWidget::focusNextPrevChild(next);
}

MainWindow::MainWindow(ContentViewModel& model, ContentView* content, const AppCommands& commands, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_content(content)
    , m_menuBar(new QMenuBar)
{
    setWindowTitle(QStringLiteral("Pellor"));
    resize(defaultSize);
    // As narrow as the content lets it be: the sidebar at its least beside the workspace at its least.
    setMinimumHeight(420);

    // Linux has no shared menu bar at the top of the screen, so the menu sits
    // in the title band beside the caption buttons.
    m_menuBar->setNativeMenuBar(false);
    m_menuBar->setStyleSheet(QStringLiteral("QMenuBar { background: transparent; color: %1; }"
                                            "QMenuBar::item { padding: 3px 8px; border-radius: 5px; background: transparent; }"
                                            "QMenuBar::item:selected { background: %2; color: %3; }")
                                 .arg(Palette::labelText().name(), Palette::hoverFill().name(QColor::HexArgb),
                                      Palette::primaryText().name()));
    commands.populate(m_menuBar);
    // F10 opens the first menu, as on the desktop's other windows; the arrows
    // then move through the menus and Alt with a menu's letter opens that one.
    auto* openMenus = new QShortcut(QKeySequence(Qt::Key_F10), this);
    openMenus->setContext(Qt::WindowShortcut);
    connect(openMenus, &QShortcut::activated, m_menuBar, [this] {
        if (m_menuBar->actions().isEmpty())
            return;
        QAction* first = m_menuBar->actions().first();
        m_menuBar->setActiveAction(first);
        // Its first command is ready for Return, as with Alt and a letter.
        if (QMenu* menu = first->menu(); menu && !menu->actions().isEmpty())
            menu->setActiveAction(menu->actions().first());
    });

    auto* band = new QWidget(this);
    band->setFixedHeight(WindowChromeManager::defaultTitlebarHeight());
    WindowDragArea::install(band);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(WindowCaptionButtons::reservedWidth(), 0, 8, 0);
    bandLayout->addWidget(m_menuBar, 0, Qt::AlignVCenter);
    bandLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    content->setParent(this);
    layout->addWidget(content, 1);
}

void MainWindow::openUrl(const QString& url)
{
    m_model.handleOpenUrl(url);
}

void MainWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::windowBackground());
}

} // namespace pellor
