#include "app/SidebarSplitView.h"

#include <QTest>
#include <QWindow>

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
    // Where the divider's line is, in the view.
    int line() const { return sidebarWidth(); }
    // Presses the mouse `grip` pixels beside the divider's line, moves it
    // through `stops` (pixels from where it was pressed) and lets go at the
    // last, as a user does.
    void drag(const QList<int>& stops, int grip = 0)
    {
        QWindow* window = view.windowHandle();
        const QPoint pressed(line() + grip, 150);
        QTest::mousePress(window, Qt::LeftButton, {}, pressed);
        QPoint at = pressed;
        for (int stop : stops) {
            at = pressed + QPoint(stop, 0);
            QTest::mouseMove(window, at);
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    }
    void drag(int by) { drag(QList<int>{by}); }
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
        const int dragged = split.sidebarWidth();
        QCOMPARE(dragged, 220);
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

    // The line follows the pointer by as much as it moves, wherever on the
    // divider's grip (a few pixels wider than the line) the press came: a
    // press alone moves nothing, and a drag back to where it began, in one
    // drag or in several, leaves the width as it was.
    void dividerMovesAsFarAsThePointer_data()
    {
        QTest::addColumn<QList<QList<int>>>("drags");
        QTest::addColumn<int>("grip");
        QTest::addColumn<int>("sidebar");
        using Drags = QList<QList<int>>;
        for (int grip : {-2, 0, 2}) {
            const QString on = grip == 0 ? QStringLiteral("on the line") : QStringLiteral("%1 px beside it").arg(grip);
            const auto row = [&](const char* name) { return qPrintable(QStringLiteral("%1, %2").arg(name, on)); };
            QTest::newRow(row("a press alone")) << Drags{{}} << grip << 260;
            QTest::newRow(row("a press and motion on the spot")) << Drags{{0}} << grip << 260;
            QTest::newRow(row("forty to the left")) << Drags{{-40}} << grip << 220;
            QTest::newRow(row("twenty to the right")) << Drags{{-5, 10, 20}} << grip << 280;
            QTest::newRow(row("out and back in one drag")) << Drags{{-15, -40, -20, 0}} << grip << 260;
            QTest::newRow(row("out and back in two drags")) << Drags{{-40}, {40}} << grip << 260;
            QTest::newRow(row("ten presses")) << Drags(10, QList<int>{}) << grip << 260;
            QTest::newRow(row("ten drags out and back")) << Drags(10, QList<int>{-30, 0}) << grip << 260;
        }
    }
    void dividerMovesAsFarAsThePointer()
    {
        QFETCH(QList<QList<int>>, drags);
        QFETCH(int, grip);
        QFETCH(int, sidebar);
        Split split(900);
        QCOMPARE(split.sidebarWidth(), 260);
        QCOMPARE(split.view.childAt(QPoint(260 + grip, 150)), split.view.handle(1));
        for (const QList<int>& stops : drags)
            split.drag(stops, grip);
        QCOMPARE(split.sidebarWidth(), sidebar);
        QCOMPARE(split.view.preferredSidebarWidth(), sidebar);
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
