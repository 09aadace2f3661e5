/*
 * Gives window tests a running MyApp on a scratch data folder, helpers that seed its store, and
 * readers for what the window shows. Seeding and the board selection in showActiveOn() share the
 * app's main model context, so a value returned by store() can be passed straight to
 * showActiveOn() and is found there by its id. The window pointer stays null until show() or
 * showActiveOn() has run, and the sidebar readers dereference it, so they come after. The pixel
 * counter stands apart and works on a grab of whichever widget it is given.
 */
#pragma once

// The application with its main window, over the scripted service of
// AppWorld: boards and items go into the store before the window opens.

#include "app/AppScenes.h"
#include "app/AppWorld.h"
#include "app/ContentView.h"
#include "app/MainWindow.h"
#include "app/QuickCaptureComposer.h"
#include "app/QuickCaptureViewModel.h"
#include "boards/BoardViewModel.h"
#include "persistence/LocalBoard.h"
#include "persistence/LocalItem.h"
#include "persistence/ModelContainer.h"
#include "sidebar/SidebarModel.h"
#include "sidebar/SidebarView.h"
#include "support/ScratchFolder.h"
#include "text/EditorView.h"
#include "ui/AppearanceController.h"
#include "ui/Palette.h"
#include "ui/WindowManager.h"

#include <QApplication>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace pellor::test {

// How many pixels of `area` (in `window`'s coordinates) are close to the
// accent colour: where a focus ring shows, there are dozens.
inline int accentPixels(QWidget* window, const QRect& area)
{
    const QImage picture = window->grab().toImage();
    const QColor accent = Palette::accentColor();
    int count = 0;
    // QRect's bottom() and right() lie inside the rectangle, hence <=: top 5 and height 10 cover
    // rows 5 to 14. An empty area has bottom() above top() and counts 0.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // The area may reach past the window's edge; pixels there have no colour to read and
            // are skipped.
            if (!picture.rect().contains(x, y))
                continue;
            const QColor pixel = picture.pixelColor(x, y);
            // The three channel differences are summed: 20, 10 and 15 off make 45 and count, while
            // 20 off in each makes 60 and does not.
            if (std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green())
                    + std::abs(pixel.blue() - accent.blue()) < 60)
                ++count;
        }
    }
    return count;
}

// Members are destroyed in reverse order, so the app goes before the scratch folder holding its
// store and before the AppWorld its options came from.
struct MainWindowWorld {
    AppWorld world;
    ScratchFolder data;
    std::unique_ptr<MyApp> app;
    WindowManager windows;
    std::unique_ptr<AppScenes> scenes;
    MainWindow* window = nullptr;

    // `adjust` changes the app's options before it starts.
    explicit MainWindowWorld(bool signedIn = false, const std::function<void(MyApp::Options&)>& adjust = {})
    {
        // Tokens go in before the app is built, so that it starts with them already stored.
        if (signedIn)
            world.account.storeTokens(QStringLiteral("access"), QStringLiteral("refresh"));
        MyApp::Options options = world.options(data.path());
        if (adjust)
            adjust(options);
        app = std::make_unique<MyApp>(std::move(options));
        scenes = std::make_unique<AppScenes>(*app, windows);
    }
    ~MainWindowWorld()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget != window)
                widget->close();
        }
        // The scenes were built on app and windows, so they go while both still exist.
        scenes.reset();
    }
    MainWindow* show()
    {
        window = scenes->makeMainWindow();
        window->show();
        return window;
    }
    // The window in the app's own look, active, with `board` chosen: where a
    // user's keys go.
    void showActiveOn(const Board& board)
    {
        app->appearanceController().applyToApplication();
        window = scenes->makeMainWindow();
        window->resize(1100, 720);
        window->show();
        // A failed QVERIFY returns from this helper only: the steps below are skipped, and the
        // calling test runs on with the failure recorded.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // QApplication::focusWidget() and the keys sent to it depend on an active window.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        BoardViewModel& boards = app->boardViewModel();
        // The view model may not list the board at once; the dereference below needs it to be
        // there.
        QTRY_VERIFY(boards.board(board.id).has_value());
        QCoro::waitFor(boards.selectBoard(*boards.board(board.id), context()));
    }
    ModelContext& context() { return app->modelContainer().mainContext(); }
    // The tray's quick capture panel over `capture`, shown and active with
    // the keys in its editor.
    std::unique_ptr<QuickCaptureComposer> openQuickCapture(QuickCaptureViewModel& capture)
    {
        auto panel = std::make_unique<QuickCaptureComposer>(capture, world.notifications);
        panel->show();
        // QVERIFY holds a plain return, which does not fit a function that returns a value, so
        // failures are warnings and the caller gets the panel regardless.
        if (!QTest::qWaitForWindowExposed(panel.get())
            || !QTest::qWaitFor([&] { return capture.state() == QuickCaptureViewModel::State::Editor; }))
            qWarning("the quick capture panel did not show its editor");
        QApplication::setActiveWindow(panel.get());
        if (!QTest::qWaitFor([&] { return panel->editor()->isAncestorOf(QApplication::focusWidget()); }))
            qWarning("the quick capture panel's editor did not take the keys");
        return panel;
    }
    Board store(const QString& name, bool cloud, bool active = true)
    {
        Board board;
        board.id = QUuid::createUuid();
        board.name = name;
        board.createdAt = QDateTime::currentDateTimeUtc();
        board.updatedAt = board.createdAt;
        board.syncWithServer = cloud;
        board.isActive = active;
        context().insert(LocalBoard::fromBoard(board));
        return board;
    }
    Item storeItem(const Board& board, const QString& content, ItemStatus status, bool archived = false)
    {
        Item item;
        item.id = QUuid::createUuid();
        item.boardId = board.id;
        item.content = content;
        item.status = status;
        item.createdAt = QDateTime::currentDateTimeUtc();
        item.updatedAt = item.createdAt;
        // Without this, archivedAt keeps its default; an archived item carries its creation time.
        if (archived)
            item.archivedAt = item.createdAt;
        context().insert(LocalItem::fromItem(item));
        return item;
    }
    // The boards the sidebar lists, by name.
    QStringList listedBoards() const
    {
        QStringList names;
        const SidebarModel* model = window->content()->sidebar()->rows();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row).data(SidebarModel::NameRole).toString();
        return names;
    }
    // Keeps the sidebar's order and marks what is not a board: boards A and B with a divider
    // between them give "A", "|", "B", and a row of another kind gives "--".
    QStringList rows() const
    {
        QStringList names;
        const SidebarModel* model = window->content()->sidebar()->rows();
        for (int row = 0; row < model->rowCount(); ++row) {
            const auto shown = model->index(row).data(SidebarModel::RowRole).value<SidebarRow>();
            names << (shown.kind == SidebarRow::Kind::board     ? model->index(row).data(SidebarModel::NameRole).toString()
                      : shown.kind == SidebarRow::Kind::divider ? QStringLiteral("|")
                                                                : QStringLiteral("--"));
        }
        return names;
    }
};

} // namespace pellor::test
