#include "app/SidebarSplitView.h"

#include <QTest>

using pellor::SidebarSplitView;

namespace {

constexpr int workspaceLeast = 400;

// The split view as a window of its own, beside a workspace that needs 400 px.
struct Split {
    QWidget* sidebar = new QWidget;
    QWidget* workspace = new QWidget;
    SidebarSplitView view{sidebar, workspace};

    explicit Split(int width)
    {
        workspace->setMinimumWidth(workspaceLeast);
        view.resize(width, 300);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning("the split view did not show");
    }
    int sidebarWidth() const { return view.sizes().value(0); }
    void resize(int width)
    {
        view.resize(width, 300);
        QTRY_COMPARE(view.width(), width);
    }
    // Drags the divider `by` pixels with the mouse, as a user does.
    void drag(int by)
    {
        QSplitterHandle* handle = view.handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(by, 0), 20);
        // The handle has moved with the pointer: the pointer rests on its grip again.
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip, 20);
    }
};

} // namespace

// The sidebar's width follows the window's width and the user's drag of the
// divider: it keeps its width while the workspace has its least room, gives
// way down to its own least width in a narrower window, and comes back as
// the window widens, whatever widths the window went through.
class SidebarSplitViewTest : public QObject {
    Q_OBJECT

private slots:
    void followsTheWindowsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("sidebar");
        const int handle = 1;
        QTest::newRow("narrowest") << 180 + handle + workspaceLeast << 180;
        QTest::newRow("a little wider") << 600 << 600 - handle - workspaceLeast;
        QTest::newRow("room for the ideal width") << 260 + handle + workspaceLeast << 260;
        QTest::newRow("wide") << 1200 << 260;
    }
    void followsTheWindowsWidth()
    {
        QFETCH(int, width);
        QFETCH(int, sidebar);
        Split split(900);
        for (int through : {width, 581, 1400, 640, width}) {
            split.resize(through);
            if (through == width)
                QCOMPARE(split.sidebarWidth(), sidebar);
        }
        QCOMPARE(split.view.sizes().value(1), width - 1 - sidebar);
    }

    void keepsTheWidthTheUserDraggedItTo()
    {
        Split split(900);
        QCOMPARE(split.sidebarWidth(), SidebarSplitView::idealSidebarWidth);
        split.drag(-40);
        // The divider's grip is a few pixels wider than its line.
        const int dragged = split.sidebarWidth();
        QVERIFY2(std::abs(dragged - 220) <= 3, qPrintable(QString::number(dragged)));
        QCOMPARE(split.view.preferredSidebarWidth(), dragged);
        split.resize(610);
        QCOMPARE(split.sidebarWidth(), 610 - 1 - workspaceLeast);
        split.resize(1000);
        QCOMPARE(split.sidebarWidth(), dragged);
        // No wider than its most, however far the hand goes.
        split.drag(200);
        QCOMPARE(split.sidebarWidth(), SidebarSplitView::maximumSidebarWidth);
        split.resize(1300);
        QCOMPARE(split.sidebarWidth(), SidebarSplitView::maximumSidebarWidth);
    }

    // A workspace that comes to need more room takes it from the sidebar,
    // and gives it back when it needs less again.
    void givesWayToAWorkspaceNeedingMore()
    {
        Split split(700);
        QCOMPARE(split.sidebarWidth(), 260);
        split.workspace->setMinimumWidth(500);
        QTRY_COMPARE(split.sidebarWidth(), 700 - 1 - 500);
        split.workspace->setMinimumWidth(workspaceLeast);
        QTRY_COMPARE(split.sidebarWidth(), 260);
    }
};

QTEST_MAIN(SidebarSplitViewTest)
#include "SidebarSplitViewTest.moc"
