#include "app/MainWindowWorld.h"

#include "account/GoogleLoginButton.h"
#include "app/ContentView.h"
#include "boards/ToastManager.h"
#include "sidebar/RailView.h"
#include "support/RefusingVfs.h"
#include "text/EditorView.h"
#include "ui/ActionButton.h"
#include "ui/Animations.h"
#include "ui/ToastActionButton.h"
#include "ui/ToastOverlay.h"
#include "ui/ToastView.h"
#include "workspace/FloatingNewItemComposer.h"
#include "workspace/ItemListView.h"
#include "workspace/MainContentView.h"

#include <QTest>

#include <functional>
#include <utility>
#include <vector>

using namespace pellor;
using namespace pellor::test;

namespace {

QRect inWindow(const QWidget* widget, const QRect& rect)
{
    return QRect(widget->mapTo(widget->window(), rect.topLeft()), rect.size());
}

QString describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

// The full-disk warning stands at the bottom of the window until dismissed.
// It must not take the window's bottom away meanwhile: a click anywhere on
// the bubble reaches what lies below it, and only its Dismiss button is its
// own. Each click goes to the window as a user's does, found by the window.
class StandingToastWindowTest : public QObject {
    Q_OBJECT

    // Toasts whose time is up only when the test says so; made before the app.
    struct HeldToasts {
        std::vector<std::function<void()>> hides;
        ToastManager toasts{[this](int, std::function<void()> due) { hides.push_back(std::move(due)); }};
    };

    // A store with one board, on a disk that filled up before the start:
    // the app shows the boards and refuses every change.
    struct World : HeldToasts, MainWindowWorld {
        World()
            : MainWindowWorld(false, [this](MyApp::Options& options) {
                {
                    ModelContainer store(options.dataLocation + QStringLiteral("/net.pellor/default.store"));
                    store.mainContext().insert(LocalBoard::fromBoard(Board::makeNew(QStringLiteral("Notes"), false)));
                }
                RefusingVfs::refuse(RefusingVfs::Refusal::diskFull);
                options.boardDependencies.toastManager = &toasts;
            })
        {
        }
        void timePasses()
        {
            for (const auto& hide : std::exchange(hides, {}))
                hide();
        }
        ToastView* bubble() const { return window->content()->toastOverlay()->view(); }
        // The bubble as drawn, shadow left out, in the window's coordinates.
        QRect bubbleInWindow() const { return inWindow(bubble(), bubble()->bubbleRect()); }
        // Clicks `widget` in the middle of the part the bubble covers, so the
        // click lands on the bubble; false, and says where both are, when
        // the bubble covers no part of it.
        bool clickThroughTheBubble(const QWidget* widget)
        {
            const QRect shown = inWindow(widget, widget->rect());
            const QRect covered = shown.intersected(bubbleInWindow());
            if (covered.isEmpty()) {
                qWarning("%s at %s, the bubble at %s", qPrintable(widget->metaObject()->className()),
                         qPrintable(describe(shown)), qPrintable(describe(bubbleInWindow())));
                return false;
            }
            click(covered.center());
            return true;
        }
        void click(const QPoint& at) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at); }
    };

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    void clicksOnTheBubbleReachWhatLiesBelow_data()
    {
        QTest::addColumn<int>("width");
        // A width of 0 is the narrowest the window allows.
        QTest::newRow("narrowest") << 0;
        QTest::newRow("880 px") << 880;
    }
    void clicksOnTheBubbleReachWhatLiesBelow()
    {
        QFETCH(int, width);
        RefusingVfs::Allowing allowing;
        World world;
        QVERIFY(!world.app->modelContainer().refusedWrites().isEmpty());
        world.world.account.scriptLoginAddress();
        world.show();
        if (width == 0)
            width = world.window->minimumWidth();
        world.window->resize(width, 680);
        QVERIFY(QTest::qWaitForWindowExposed(world.window));
        QApplication::setActiveWindow(world.window);
        QVERIFY(QTest::qWaitForWindowActive(world.window));
        QTRY_COMPARE(world.window->size(), QSize(width, 680));
        QTRY_VERIFY(world.toasts.hasStandingToast() && world.toasts.isShowing());
        QTRY_VERIFY(world.bubble()->isVisible());
        QCOMPARE(world.bubble()->message(), MyApp::readOnlyStoreMessage());

        // Sign In, at the foot of the sidebar, lies partly or wholly below the bubble.
        GoogleLoginButton* signIn = world.window->findChild<GoogleLoginButton*>();
        QVERIFY(signIn && signIn->isVisible());
        QVERIFY(world.clickThroughTheBubble(signIn));
        QTRY_COMPARE(world.world.account.openedUrls.size(), 1);
        QCOMPARE(world.toasts.toast()->message, MyApp::readOnlyStoreMessage());

        // A new item typed in the composer; its Add lies below the bubble too.
        QTest::keyClick(world.window, Qt::Key_N, Qt::ControlModifier);
        FloatingNewItemComposer* composer = world.window->content()->workspace()->composer();
        QTRY_VERIFY(composer->isComposerVisible() && !composer->isMoving());
        QTRY_VERIFY(composer->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Buy stamps"), Qt::NoModifier, 15);
        ActionButton* add = composer->editor()->primaryButton();
        QTRY_VERIFY(add->isVisible() && add->isEnabled());
        QVERIFY(world.clickThroughTheBubble(add));
        // Refused, and told in the bubble's place; the words typed stay.
        QTRY_VERIFY(world.toasts.toast()->message != MyApp::readOnlyStoreMessage());
        QCOMPARE(world.toasts.toast()->type, ToastType::Error);
        QVERIFY2(world.toasts.toast()->message.contains(QStringLiteral("full")),
                 qPrintable(world.toasts.toast()->message));
        QTRY_COMPARE(composer->editor()->text(), QStringLiteral("Buy stamps"));

        // Once the refusal's time is up the warning stands again, and its
        // Dismiss takes it away.
        world.timePasses();
        QTRY_COMPARE(world.bubble()->message(), MyApp::readOnlyStoreMessage());
        QVERIFY(world.bubble()->showsAction());
        QAbstractButton* dismiss = nullptr;
        for (QAbstractButton* button : world.window->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->text() == MyApp::readOnlyStoreDismissTitle())
                dismiss = button;
        }
        QVERIFY(dismiss);
        QVERIFY(world.bubbleInWindow().contains(inWindow(dismiss, dismiss->rect())));
        world.click(inWindow(dismiss, dismiss->rect()).center());
        QVERIFY(!world.toasts.isShowing());
        QVERIFY(!world.toasts.hasStandingToast());
        QTRY_VERIFY(!world.bubble()->isVisible());
        QTRY_VERIFY(!dismiss->isVisible());
    }

    // Dismiss is a stop of the window's Tab order while the warning stands,
    // reached from the items by Tab or by Shift+Tab, with the ring round
    // it: the keys alone take the warning away, and focus goes back to the
    // items. It is the last stop: the next Tab goes round to the rail.
    void dismissIsReachedByTab_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("key");
        QTest::newRow("Tab, then Return") << true << int(Qt::Key_Return);
        QTest::newRow("Tab, then Space") << true << int(Qt::Key_Space);
        QTest::newRow("Shift+Tab, then Return") << false << int(Qt::Key_Return);
    }
    void dismissIsReachedByTab()
    {
        QFETCH(bool, forward);
        QFETCH(int, key);
        RefusingVfs::Allowing allowing;
        World world;
        world.app->appearanceController().applyToApplication();
        world.show();
        world.window->resize(1100, 720);
        QVERIFY(QTest::qWaitForWindowExposed(world.window));
        QApplication::setActiveWindow(world.window);
        QVERIFY(QTest::qWaitForWindowActive(world.window));
        ContentView* content = world.window->content();
        QWidget* dismiss = content->toastOverlay()->actionButton();
        QTRY_VERIFY(world.toasts.hasStandingToast() && dismiss->isVisible());
        QWidget* items = content->workspace()->itemList();
        QTRY_COMPARE(QApplication::focusWidget(), items);

        const Qt::Key step = forward ? Qt::Key_Tab : Qt::Key_Backtab;
        QStringList walk;
        for (int stop = 0; stop < 40 && QApplication::focusWidget() != dismiss; ++stop) {
            QTest::keyClick(QApplication::focusWidget(), step);
            QVERIFY(QApplication::focusWidget());
            walk << QString::fromLatin1(QApplication::focusWidget()->metaObject()->className());
        }
        QVERIFY2(QApplication::focusWidget() == dismiss, qPrintable(walk.join(QStringLiteral(" → "))));
        QTRY_VERIFY2(accentPixels(world.window, inWindow(dismiss, dismiss->rect()).adjusted(-4, -4, 4, 4)) >= 20,
                     "no focus ring round Dismiss");
        if (forward) {
            QTest::keyClick(dismiss, Qt::Key_Tab);
            QVERIFY(content->rail()->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), dismiss);
        }

        QTest::keyClick(dismiss, Qt::Key(key));
        QVERIFY(!world.toasts.isShowing());
        QVERIFY(!world.toasts.hasStandingToast());
        QTRY_VERIFY(!dismiss->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), items);
    }
};

QTEST_MAIN(StandingToastWindowTest)
#include "StandingToastWindowTest.moc"
