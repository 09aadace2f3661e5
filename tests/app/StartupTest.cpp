#include "app/AppScenes.h"
#include "app/AppWorld.h"
#include "app/ContentViewModel.h"
#include "app/MainWindow.h"
#include "app/QuickCaptureTray.h"
#include "app/QuickCaptureViewModel.h"
#include "boards/ToastManager.h"
#include "persistence/LocalStoreKey.h"
#include "persistence/ModelContainer.h"
#include "support/HeldKeychain.h"
#include "support/RefusingVfs.h"
#include "support/ScratchFolder.h"
#include "ui/Animations.h"
#include "ui/ToastActionButton.h"
#include "ui/ToastView.h"
#include "ui/WindowChromeManager.h"
#include "ui/WindowManager.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace pellor;
using namespace pellor::test;

namespace {

// What the application does to a window: shows, hides and paints.
struct WindowEvents : QObject {
    int shows = 0;
    int hides = 0;
    int paints = 0;
    explicit WindowEvents(QWidget* window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            shows += event->spontaneous() ? 0 : 1;
            break;
        case QEvent::Hide:
            hides += event->spontaneous() ? 0 : 1;
            break;
        case QEvent::Paint:
            ++paints;
            break;
        default:
            break;
        }
        return false;
    }
};

// How long a step the test waits for may take before the test calls it hung:
// long enough for a starved machine, as the step decides, not the clock.
constexpr int hangGuardMs = 60000;

QString storePath(const QString& dataLocation)
{
    return dataLocation + QStringLiteral("/net.pellor/default.store");
}

} // namespace

// The main window coming on screen: once, with its chrome already on, with
// one start-up load per appearance, and never waiting for the keyring.
class StartupTest : public QObject {
    Q_OBJECT

    struct World {
        AppWorld world;
        HeldKeychain heldKeychain;
        ScratchFolder data;
        std::unique_ptr<MyApp> app;
        WindowManager windows;
        std::unique_ptr<AppScenes> scenes;

        void start(bool heldKeyring, ToastManager* toasts = nullptr)
        {
            MyApp::Options options = world.options(data.path());
            if (heldKeyring)
                options.authServices.keychain = &heldKeychain;
            if (toasts)
                options.boardDependencies.toastManager = toasts;
            app = std::make_unique<MyApp>(std::move(options));
            scenes = std::make_unique<AppScenes>(*app, windows);
        }
        ~World() { scenes.reset(); }
    };

private slots:
    void initTestCase()
    {
        Animations::setEnabled(false);
        WindowChromeManager::shared().start();
    }

    void windowComesOnScreenOnceWithOneLoadPerAppearance()
    {
        World world;
        world.start(false);
        MainWindow* window = world.scenes->makeMainWindow();
        WindowEvents events(window);
        QSignalSpy loads(world.scenes->contentModel(), &ContentViewModel::initialLoadStarted);

        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(50); // a queued re-show would come now
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(WindowChromeManager::isConfigured(window));
        QCOMPARE(events.shows, 1);
        QCOMPARE(events.hides, 0);
        QCOMPARE(loads.count(), 1);
        QCOMPARE(world.app->boardViewModel().boards().size(), 1); // "On My Mac", made once

        // Coming back on screen repeats the start-up load, once.
        window->hide();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(50);
        QCOMPARE(events.shows, 2);
        QCOMPARE(loads.count(), 2);
        QCOMPARE(world.app->boardViewModel().boards().size(), 1);
    }

    // A store that could only be read, the disk being full: the warning
    // comes once the window is on screen, however long the window took to
    // come up, and stays until the user dismisses it with its button.
    void fullDiskWarningStaysOnScreenUntilDismissed()
    {
        RefusingVfs::Allowing allowing;
        World world;
        {
            ModelContainer store(storePath(world.data.path()));
            store.mainContext().insert(LocalBoard::fromBoard(Board::makeNew(QStringLiteral("Notes"), false)));
        }
        // Toasts whose time is up only when the test says so.
        std::vector<std::function<void()>> hides;
        ToastManager toasts([&hides](int, std::function<void()> due) { hides.push_back(std::move(due)); });
        const auto timePasses = [&hides] {
            for (const auto& hide : std::exchange(hides, {}))
                hide();
        };

        RefusingVfs::refuse(RefusingVfs::Refusal::diskFull);
        world.start(false, &toasts);
        QVERIFY(!world.app->modelContainer().refusedWrites().isEmpty());
        MainWindow* window = world.scenes->makeMainWindow();
        WindowEvents events(window);
        timePasses(); // the window is slow to come up
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(toasts.isShowing());
        QVERIFY(events.paints > 0);
        auto* bubble = window->findChild<ToastView*>();
        QVERIFY(bubble);
        QTRY_VERIFY(bubble->isVisible());
        QCOMPARE(bubble->message(), MyApp::readOnlyStoreMessage());
        QCOMPARE(bubble->type(), ToastType::Error);

        timePasses();
        QTest::qWait(50);
        QVERIFY(toasts.isShowing());
        QVERIFY(bubble->isVisible());
        QCOMPARE(bubble->message(), MyApp::readOnlyStoreMessage());

        auto* dismiss = window->findChild<ToastActionButton*>();
        QVERIFY(dismiss && dismiss->isVisible());
        QCOMPARE(dismiss->text(), MyApp::readOnlyStoreDismissTitle());
        const QPoint inWindow = dismiss->mapTo(window, dismiss->rect().center());
        QCOMPARE(window->childAt(inWindow), dismiss);
        QTest::mouseClick(dismiss, Qt::LeftButton, {}, dismiss->rect().center());
        QVERIFY(!toasts.isShowing());
        QTRY_VERIFY(!bubble->isVisible());
        timePasses();
        QVERIFY(!toasts.isShowing());
    }

    // A keyring that has not answered yet leaves the window painted; the
    // sign-in follows when the keyring answers, and a store holding only
    // cloud boards is not mistaken for an empty one meanwhile.
    void slowKeyringDoesNotHoldUpTheWindow()
    {
        World world;
        const LocalBoard cloud = LocalBoard::fromBoard(Board::makeNew(QStringLiteral("Team"), true));
        {
            ModelContainer store(storePath(world.data.path()));
            store.mainContext().insert(cloud);
        }
        world.heldKeychain.save(QStringLiteral("access-token"), TokenStore::accessTokenAccount());

        world.start(true);
        MainWindow* window = world.scenes->makeMainWindow();
        WindowEvents events(window);
        QSignalSpy loaded(world.scenes->contentModel(), &ContentViewModel::initialLoadFinished);
        window->show();
        QTRY_VERIFY_WITH_TIMEOUT(events.paints > 0, hangGuardMs);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, hangGuardMs); // as far as it goes without the keyring
        QCOMPARE(world.heldKeychain.reads(), 1);
        QVERIFY(!world.app->auth().isLoggedIn());
        QVERIFY(world.app->boardViewModel().boards().isEmpty()); // cloud boards wait for the sign-in
        QCOMPARE(world.app->modelContainer().mainContext().countBoards(StorePredicate::all()), 1);

        world.heldKeychain.answer();
        QTRY_VERIFY_WITH_TIMEOUT(world.app->auth().isLoggedIn(), hangGuardMs);
        QTRY_COMPARE_WITH_TIMEOUT(world.app->boardViewModel().boards().size(), 1, hangGuardMs);
        QCOMPARE(world.app->boardViewModel().boards().first().id, cloud.id);
        // No "On My Mac" was made for the user while the keyring was silent.
        QCOMPARE(world.app->modelContainer().mainContext().countBoards(StorePredicate::all()), 1);
    }

    // A cloud board chosen for quick capture stays chosen while the keyring
    // keeps the cloud boards out of the list: the panel waits ("loading")
    // instead of asking for a board, then shows the board.
    void quickCaptureKeepsACloudBoardWhileTheBoardsLoad()
    {
        World world;
        const Board team = Board::makeNew(QStringLiteral("Team"), true);
        {
            ModelContainer store(storePath(world.data.path()));
            store.mainContext().insert(LocalBoard::fromBoard(Board::makeNew(QStringLiteral("Notes"), false)));
            store.mainContext().insert(LocalBoard::fromBoard(team));
        }
        world.world.settings.set(std::optional<QUuid>(team.id), LocalStoreKeys::quickCaptureBoardId());
        world.heldKeychain.save(QStringLiteral("access-token"), TokenStore::accessTokenAccount());
        world.start(true);
        MyApp& app = *world.app;
        QuickCaptureViewModel panel(QuickCaptureTray::dependencies(app.boardViewModel(), app.userViewModel(), app.auth(),
                                                                   app.modelContainer().mainContext()));
        MainWindow* window = world.scenes->makeMainWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Notes alone, the keyring not read yet.
        QTRY_COMPARE_WITH_TIMEOUT(app.boardViewModel().boards().size(), 1, hangGuardMs);
        QVERIFY(!app.auth().isLoggedIn());
        QCOMPARE(panel.state(), QuickCaptureViewModel::State::Loading);
        QCOMPARE(world.world.settings.value(LocalStoreKeys::quickCaptureBoardId()), std::optional<QUuid>(team.id));

        world.heldKeychain.answer();
        QTRY_VERIFY_WITH_TIMEOUT(app.auth().isLoggedIn(), hangGuardMs);
        QTRY_COMPARE_WITH_TIMEOUT(panel.state(), QuickCaptureViewModel::State::Editor, hangGuardMs);
        QCOMPARE(panel.board()->name, QStringLiteral("Team"));
        QCOMPARE(world.world.settings.value(LocalStoreKeys::quickCaptureBoardId()), std::optional<QUuid>(team.id));
    }

    // Without a stored sign-in the keyring's late answer still ends in a
    // first board, and only then.
    void slowKeyringWithoutSignInStillMakesTheFirstBoard()
    {
        World world;
        world.start(true);
        MainWindow* window = world.scenes->makeMainWindow();
        QSignalSpy loaded(world.scenes->contentModel(), &ContentViewModel::initialLoadFinished);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, hangGuardMs); // as far as it goes without the keyring
        QCOMPARE(world.heldKeychain.reads(), 1);
        QCOMPARE(world.app->boardViewModel().boards().size(), 0);

        world.heldKeychain.answer();
        QTRY_COMPARE_WITH_TIMEOUT(world.app->boardViewModel().boards().size(), 1, hangGuardMs);
        QCOMPARE(world.app->boardViewModel().boards().first().name, QString::fromUtf8(ContentViewModel::firstBoardName));
        QVERIFY(!world.app->auth().isLoggedIn());
    }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
