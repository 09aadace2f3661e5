#include "ui/AlertChrome.h"
#include "ui/FillIntoTitlebar.h"
#include "ui/PaddedDivider.h"
#include "ui/TitlebarHeightReader.h"
#include "ui/WindowCaptionButtons.h"
#include "ui/WindowChromeManager.h"
#include "ui/WindowDragArea.h"
#include "ui/WindowEdgeResizer.h"
#include "ui/WindowOutline.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using pellor::WindowChromeManager;

namespace {

// Counts the show and hide events a window gets from the application.
struct ShowCounter : QObject {
    int shows = 0;
    int hides = 0;
    explicit ShowCounter(QWidget* window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous())
            ++shows;
        if (event->type() == QEvent::Hide && !event->spontaneous())
            ++hides;
        return false;
    }
};

// Shows `window`, draggable by its whole face, as the app's windows are
// (frameless from the start); null if it never came on screen.
pellor::WindowDragArea* showDraggable(QWidget& window)
{
    window.resize(400, 300);
    auto* drag = pellor::WindowDragArea::install(&window);
    window.show();
    return QTest::qWaitForWindowExposed(&window) ? drag : nullptr;
}

} // namespace

class WindowChromeTest : public QObject {
    Q_OBJECT
private slots:
    void eligibility_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("eligible");
        QTest::newRow("normal window") << int(Qt::Window) << true;
        QTest::newRow("frameless window") << int(Qt::Window | Qt::FramelessWindowHint) << true;
        QTest::newRow("stays on top") << int(Qt::Window | Qt::WindowStaysOnTopHint) << false;
        QTest::newRow("tool panel") << int(Qt::Tool) << false;
        QTest::newRow("popup") << int(Qt::Popup) << false;
        QTest::newRow("dialog") << int(Qt::Dialog) << false;
        QTest::newRow("bypasses window manager") << int(Qt::Window | Qt::BypassWindowManagerHint) << false;
    }
    void eligibility()
    {
        QFETCH(int, flags);
        QFETCH(bool, eligible);
        QWidget window(nullptr, Qt::WindowFlags(flags));
        QCOMPARE(WindowChromeManager::isEligible(&window), eligible);
    }

    void configureGivesFramelessWindowWithCaptionButtons()
    {
        QWidget window;
        window.resize(400, 300);
        WindowChromeManager::configure(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window.findChildren<pellor::WindowCaptionButtons*>().size(), 1);

        // A second treatment changes nothing and adds nothing.
        const Qt::WindowFlags flags = window.windowFlags();
        WindowChromeManager::configure(&window);
        QCOMPARE(window.windowFlags(), flags);
        QCOMPARE(window.findChildren<pellor::WindowCaptionButtons*>().size(), 1);
    }

    // Changing a shown window's flags would unmap and map it again, which some
    // window managers answer by leaving it withdrawn: a window on screen with
    // a frame of its own keeps it.
    void shownWindowIsNeverReshown()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ShowCounter counter(&window);
        WindowChromeManager::configure(&window);
        QCoreApplication::processEvents();
        QVERIFY(window.isVisible());
        QVERIFY(!window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!WindowChromeManager::isConfigured(&window));
        QCOMPARE(counter.shows, 0);
        QCOMPARE(counter.hides, 0);
    }

    void configureKeepsOtherFlags()
    {
        QWidget window(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        WindowChromeManager::configure(&window);  // the direct call treats any window
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    }

    void captionButtonsStayOverLaterContent()
    {
        QWidget window;
        window.resize(400, 300);
        WindowChromeManager::configure(&window);
        auto* content = new QWidget(&window);
        content->setGeometry(window.rect());
        auto* buttons = window.findChild<pellor::WindowCaptionButtons*>();
        QCOMPARE(window.children().last(), buttons);
        QCOMPARE(buttons->pos().x(), 12);
        QVERIFY(buttons->geometry().bottom() < WindowChromeManager::defaultTitlebarHeight());
    }

    void closeButtonClosesTheWindow()
    {
        QWidget window;
        window.resize(300, 200);
        WindowChromeManager::configure(&window);
        window.show();
        auto* buttons = window.findChild<pellor::WindowCaptionButtons*>();
        buttons->closeButton()->click();
        QVERIFY(!window.isVisible());
    }

    void startIsOnceAndTreatsWindowsBeforeTheyShow()
    {
        QWidget hidden;
        QWidget tool(nullptr, Qt::Tool);
        tool.show();
        WindowChromeManager::shared().start();
        QVERIFY(WindowChromeManager::shared().isStarted());
        QVERIFY(WindowChromeManager::isConfigured(&hidden));
        QVERIFY(!WindowChromeManager::isConfigured(&tool));
        WindowChromeManager::shared().start(); // nothing more happens
        QCOMPARE(hidden.findChildren<pellor::WindowCaptionButtons*>().size(), 1);

        // A window made later is treated as it is first shown, before it is
        // mapped: it comes on screen once, already frameless.
        QWidget later;
        later.resize(300, 200);
        ShowCounter counter(&later);
        later.show();
        QVERIFY(QTest::qWaitForWindowExposed(&later));
        QVERIFY(WindowChromeManager::isConfigured(&later));
        QVERIFY(later.windowFlags().testFlag(Qt::FramelessWindowHint));
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&later, &activate);
        QCoreApplication::sendEvent(&tool, &activate);
        QCoreApplication::processEvents();
        QCOMPARE(counter.shows, 1);
        QCOMPARE(counter.hides, 0);
        QCOMPARE(later.findChildren<pellor::WindowCaptionButtons*>().size(), 1);
        // A tool panel keeps its frame.
        QVERIFY(!WindowChromeManager::isConfigured(&tool));
    }

    void titlebarHeightClamp_data()
    {
        QTest::addColumn<int>("reported");
        QTest::addColumn<int>("defaultHeight");
        QTest::addColumn<int>("expected");
        QTest::newRow("below default") << 10 << 28 << 28;
        QTest::newRow("between") << 32 << 28 << 32;
        QTest::newRow("above limit") << 60 << 28 << 40;
        QTest::newRow("default above limit") << 60 << 52 << 52;
    }
    void titlebarHeightClamp()
    {
        QFETCH(int, reported);
        QFETCH(int, defaultHeight);
        QFETCH(int, expected);
        QCOMPARE(pellor::FillIntoTitlebar::clampedHeight(reported, defaultHeight), expected);
    }

    void readerTreatsItsWindowAndReportsOnce()
    {
        QWidget window(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        auto* content = new QWidget(&window);
        auto* fill = new pellor::FillIntoTitlebar(content, 0);
        QSignalSpy spy(fill, &pellor::FillIntoTitlebar::titlebarHeightChanged);
        window.show();
        QVERIFY(WindowChromeManager::isConfigured(&window));  // no eligibility test here
        QCOMPARE(fill->titlebarHeight(), WindowChromeManager::defaultTitlebarHeight());
        QTest::qWait(20);  // the second measurement agrees: no second report
        QCOMPARE(spy.count(), 1);
    }

    void edgesNearTheBorder_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("edges");
        QTest::newRow("inside") << QPointF(100, 100) << 0;
        QTest::newRow("left") << QPointF(2, 100) << int(Qt::LeftEdge);
        QTest::newRow("right") << QPointF(398, 100) << int(Qt::RightEdge);
        QTest::newRow("bottom") << QPointF(100, 298) << int(Qt::BottomEdge);
        QTest::newRow("top left corner") << QPointF(1, 1) << int(Qt::TopEdge | Qt::LeftEdge);
        QTest::newRow("bottom right corner") << QPointF(399, 299) << int(Qt::BottomEdge | Qt::RightEdge);
    }
    void edgesNearTheBorder()
    {
        QFETCH(QPointF, point);
        QFETCH(int, edges);
        QCOMPARE(int(pellor::WindowEdgeResizer::edgesAt(point, QSize(400, 300))), edges);
    }

    // The background moves the window once the pointer has travelled the
    // drag distance with the button down; a click on a control, or a quick
    // click on the background (press and release together, as a touchpad
    // tap), hands nothing to the window system, which would otherwise keep
    // the window on the pointer after the release.
    void dragStartsOnlyFromTheBackground()
    {
        QWidget window;
        auto* area = new QWidget(&window);
        auto* layout = new QVBoxLayout(area);
        auto* button = new QPushButton(QStringLiteral("Refresh"), area);
        layout->addWidget(button);
        layout->addStretch();
        area->resize(300, 200);
        auto* drag = pellor::WindowDragArea::install(area);
        QSignalSpy requested(drag, &pellor::WindowDragArea::moveRequested);
        QList<QWindow*> handedOver;
        drag->setSystemMove([&](QWindow* handle) {
            handedOver.append(handle);
            return true;
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWindow* handle = window.windowHandle();
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::mouseClick(handle, Qt::LeftButton, {}, button->mapTo(&window, button->rect().center()));
        QCOMPARE(clicked.count(), 1);

        const QPoint background = area->mapTo(&window, QPoint(290, 190));
        QTest::mouseClick(handle, Qt::LeftButton, {}, background);
        // A press that wanders less than the drag distance is a click too.
        const int distance = QApplication::startDragDistance();
        QTest::mousePress(handle, Qt::LeftButton, {}, background);
        QTest::mouseMove(handle, background - QPoint(distance - 1, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, background - QPoint(distance - 1, 0));
        QCOMPARE(requested.count(), 0);
        QVERIFY(handedOver.isEmpty());

        QTest::mousePress(handle, Qt::LeftButton, {}, background);
        QTest::mouseMove(handle, background - QPoint(distance, 0));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(handedOver, QList<QWindow*>{handle});
        QCOMPARE(drag->movesStarted(), 1);
        // The window system has the pointer now: the rest of the drag asks nothing more.
        QTest::mouseMove(handle, background - QPoint(3 * distance, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, background - QPoint(3 * distance, 0));
        QCOMPARE(handedOver.size(), 1);
    }

    // Where the press fell stays under the pointer: the window system
    // takes the window over only once the pointer has travelled the drag
    // distance, so by then the window has caught up with the pointer, however
    // far the first move went.
    void pressedPointIsUnderThePointerWhenTheSystemTakesOver_data()
    {
        QTest::addColumn<QPoint>("firstMove");
        const int distance = QApplication::startDragDistance();
        QTest::newRow("just the drag distance") << QPoint(distance, 0);
        QTest::newRow("up and left") << QPoint(-distance, -1);
        QTest::newRow("a long first step") << QPoint(60, 25);
    }
    void pressedPointIsUnderThePointerWhenTheSystemTakesOver()
    {
        QFETCH(QPoint, firstMove);
        QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        auto* drag = showDraggable(window);
        QVERIFY(drag);
        QWindow* handle = window.windowHandle();
        const QPoint start = window.pos();
        const QPoint pressed(150, 20);
        const QPoint pressedAt = window.mapToGlobal(pressed);
        QPoint handedOverAt;
        drag->setSystemMove([&](QWindow*) {
            handedOverAt = window.pos();
            return true;
        });

        QTest::mousePress(handle, Qt::LeftButton, {}, pressed);
        QTest::mouseMove(handle, window.mapFromGlobal(pressedAt + firstMove));
        QCOMPARE(drag->movesStarted(), 1);
        QCOMPARE(handedOverAt, start + firstMove);
        QTRY_COMPARE(window.mapToGlobal(pressed), pressedAt + firstMove);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, window.mapFromGlobal(pressedAt + firstMove));
    }

    // The app moves its window itself, step by step, with the pressed point
    // under the pointer from the first step past the drag distance, and the
    // window stays where the release leaves it.
    void windowFollowsThePointerWithThePressedPointUnderIt()
    {
        QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        auto* drag = showDraggable(window);
        QVERIFY(drag);
        QWindow* handle = window.windowHandle();
        const QPoint pressed(150, 20);
        const QPoint pressedAt = window.mapToGlobal(pressed);

        QTest::mousePress(handle, Qt::LeftButton, {}, pressed);
        QPoint pointer = pressedAt;
        for (int step = 1; step <= 40; ++step) {
            pointer = pressedAt + QPoint(5 * step, 2 * step);
            QTest::mouseMove(handle, window.mapFromGlobal(pointer));
            if ((pointer - pressedAt).manhattanLength() < QApplication::startDragDistance())
                QCOMPARE(window.mapToGlobal(pressed), pressedAt);
            else
                QTRY_COMPARE(window.mapToGlobal(pressed), pointer);
        }
        QTest::mouseRelease(handle, Qt::LeftButton, {}, window.mapFromGlobal(pointer));
        QCOMPARE(drag->movesStarted(), 0);
        const QPoint dropped = window.pos();
        QTest::mouseMove(handle, window.mapFromGlobal(pointer + QPoint(30, 30)));
        QTest::qWait(20);
        QCOMPARE(window.pos(), dropped);
    }

    // The app's message boxes carry its own edge, not the window manager's
    // title bar, and show what they are given as written.
    void alertsWearTheAppsChrome()
    {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Pellor"), QStringLiteral("Pellor cannot start."),
                        QMessageBox::Close);
        box.setInformativeText(QStringLiteral("Store file: /tmp/<b>x</b>/default.store"));
        pellor::AlertChrome::apply(box);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(box.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(box.findChild<pellor::WindowOutline*>());
        auto* details = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(details);
        QCOMPARE(details->textFormat(), Qt::PlainText);
        QCOMPARE(box.textFormat(), Qt::PlainText);
        box.close();
    }

    void dividerIsInset()
    {
        pellor::PaddedDivider divider(Qt::red, 12);
        divider.resize(100, 1);
        QCOMPARE(divider.height(), 1);
        QCOMPARE(divider.ruleRect(), QRect(12, 0, 76, 1));
    }
};

QTEST_MAIN(WindowChromeTest)
#include "WindowChromeTest.moc"
