/*
 * Checks where a popover is put beside its anchor, first as arithmetic on rectangles and then with
 * real windows. The table tests call Popover::place with the screen alone and
 * Popover::placeInWindow with a window as well, and compare both the chosen side and the exact
 * rectangle. The other tests open popovers with showAnchored, once the window is exposed, and
 * check the geometry they end up with, also after the content grows, and the signal sent on
 * closing.
 */
#include "ui/Popover.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using pellor::Popover;
using Edge = Popover::Edge;

class PopoverTest : public QObject {
    Q_OBJECT
private slots:
    void placement_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Edge>("preferred");
        QTest::addColumn<Edge>("edge");
        QTest::addColumn<QRect>("geometry");
        // Below and above, the popup is centred across the anchor: its middle is 400 + 20 = 420,
        // so a width of 200 starts at 320. Left and right centre it in height instead: 300 + 10 -
        // 50 = 260.
        const int gap = Popover::defaultGap;
        // Screen 1000 x 800 at the origin; popup 200 x 100.
        QTest::newRow("below, room enough") << QRect(400, 100, 40, 20) << QSize(200, 100) << Edge::Below << Edge::Below
                                            << QRect(320, 120 + gap, 200, 100);
        QTest::newRow("below flips above at the bottom edge") << QRect(400, 740, 40, 20) << QSize(200, 100) << Edge::Below
                                                              << Edge::Above << QRect(320, 740 - gap - 100, 200, 100);
        QTest::newRow("above flips below at the top edge") << QRect(400, 10, 40, 20) << QSize(200, 100) << Edge::Above
                                                           << Edge::Below << QRect(320, 30 + gap, 200, 100);
        QTest::newRow("right flips left at the right edge") << QRect(900, 300, 40, 20) << QSize(200, 100) << Edge::Right
                                                            << Edge::Left << QRect(900 - gap - 200, 260, 200, 100);
        QTest::newRow("right, room enough") << QRect(60, 300, 40, 20) << QSize(200, 100) << Edge::Right << Edge::Right
                                            << QRect(100 + gap, 260, 200, 100);
        // Centring would start at 30 - 100 = -70, so the popup slides to 0 but keeps its side. The
        // next row mirrors this: 980 - 100 = 880 is pulled back to 1000 - 200 = 800.
        QTest::newRow("kept inside the left edge") << QRect(10, 100, 40, 20) << QSize(200, 100) << Edge::Below
                                                   << Edge::Below << QRect(0, 120 + gap, 200, 100);
        QTest::newRow("kept inside the right edge") << QRect(960, 100, 40, 20) << QSize(200, 100) << Edge::Below
                                                    << Edge::Below << QRect(800, 120 + gap, 200, 100);
        // Above the anchor there are 350 points and below it 430, neither enough for 500. The side
        // with more wins, and the popup is pushed up to 800 - 500 = 300 to stay on the screen,
        // even though it then covers the anchor.
        QTest::newRow("no room either side takes the larger") << QRect(400, 350, 40, 20) << QSize(200, 500) << Edge::Below
                                                              << Edge::Below << QRect(320, 300, 200, 500);
        // Here 280 points below lose to 500 above; 500 - gap - 600 is negative, so the top is held
        // at 0.
        QTest::newRow("flips to the side with more room") << QRect(400, 500, 40, 20) << QSize(200, 600) << Edge::Below
                                                          << Edge::Above << QRect(320, 0, 200, 600);
    }
    void placement()
    {
        QFETCH(QRect, anchor);
        QFETCH(QSize, size);
        QFETCH(Edge, preferred);
        QFETCH(Edge, edge);
        QFETCH(QRect, geometry);
        const auto placement = Popover::place(anchor, size, QRect(0, 0, 1000, 800), preferred);
        QCOMPARE(placement.edge, edge);
        QCOMPARE(placement.geometry, geometry);
    }

    // Inside the anchor's window where the popup fits there beside the
    // anchor; on the screen where it does not.
    void placementInTheWindow_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<Edge>("preferred");
        QTest::addColumn<Edge>("edge");
        QTest::addColumn<QRect>("geometry");
        // Inside a window the popup also keeps a gap from the window's edge: centred on 340 it
        // would start at 240, so it moves to 300 + gap, not to 300.
        const int gap = Popover::defaultGap;
        // Screen 1000 x 800 at the origin; popup 200 x 100.
        QTest::newRow("near the window's left edge, kept inside it")
            << QRect(320, 100, 40, 20) << QRect(300, 50, 340, 400) << Edge::Below << Edge::Below
            << QRect(300 + gap, 120 + gap, 200, 100);
        QTest::newRow("near the window's right edge, kept inside it")
            << QRect(600, 100, 30, 20) << QRect(300, 50, 340, 400) << Edge::Below << Edge::Below
            << QRect(640 - gap - 200, 120 + gap, 200, 100);
        // Only 204 - 200 = 4 points are to spare, so the distance to the edge shrinks to half of
        // that, 2 on each side.
        QTest::newRow("a window with little room to spare: closer to its edge")
            << QRect(305, 100, 40, 20) << QRect(300, 50, 204, 400) << Edge::Below << Edge::Below
            << QRect(302, 120 + gap, 200, 100);
        QTest::newRow("no room below in the window: above, inside it")
            << QRect(400, 400, 40, 20) << QRect(300, 50, 340, 400) << Edge::Below << Edge::Above
            << QRect(320, 400 - gap - 100, 200, 100);
        QTest::newRow("a window narrower than the popup: on the screen")
            << QRect(320, 100, 40, 20) << QRect(300, 50, 150, 400) << Edge::Below << Edge::Below
            << QRect(240, 120 + gap, 200, 100);
        // The window spans 50 to 230, which leaves 70 above the anchor and 90 below, both short of
        // 100. On the screen the preferred side has room, so it is kept.
        QTest::newRow("no room on either side in the window: on the screen")
            << QRect(400, 120, 40, 20) << QRect(300, 50, 340, 180) << Edge::Below << Edge::Below
            << QRect(320, 140 + gap, 200, 100);
        // Only 0 to 340 of the window lies on the screen, and the centred start of 50 - 100 = -50
        // moves to gap inside that part.
        QTest::newRow("a window partly off the screen: the part on it")
            << QRect(30, 100, 40, 20) << QRect(-100, 50, 440, 400) << Edge::Below << Edge::Below
            << QRect(gap, 120 + gap, 200, 100);
    }
    void placementInTheWindow()
    {
        QFETCH(QRect, anchor);
        QFETCH(QRect, window);
        QFETCH(Edge, preferred);
        QFETCH(Edge, edge);
        QFETCH(QRect, geometry);
        const auto placement = Popover::placeInWindow(anchor, QSize(200, 100), window, QRect(0, 0, 1000, 800), preferred);
        QCOMPARE(placement.edge, edge);
        QCOMPARE(placement.geometry, geometry);
    }

    // Anchored to a rectangle near the bottom of a widget that fills the
    // window: it opens above the rectangle, inside the window, and stays
    // beside the rectangle when its content grows.
    void anchoredToARectangle()
    {
        QWidget window;
        window.setGeometry(100, 60, 500, 400);
        auto* anchor = new QWidget(&window);
        anchor->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area(40, 350, 60, 20);
        Popover popover(&window);
        auto* content = new QLabel(QStringLiteral("Details"));
        content->setFixedSize(200, 80);
        popover.setContentWidget(content);
        popover.showAnchored(anchor, area, Edge::Below);
        const QRect global(anchor->mapToGlobal(area.topLeft()), area.size());
        QCOMPARE(popover.edge(), Edge::Above);
        QVERIFY(window.geometry().contains(popover.geometry()));
        // QRect::bottom() is top + height - 1, the last row inside, hence the extra 1 for a
        // distance of exactly defaultGap.
        QCOMPARE(popover.geometry().bottom(), global.top() - Popover::defaultGap - 1);

        content->setFixedSize(200, 120);
        // The new height may need turns of the event loop, which QTRY_COMPARE runs while it waits.
        // The bottom edge checked below stays fixed, so the growth from 80 to 120 has to go
        // upwards.
        QTRY_COMPARE(popover.height(), popover.sizeHint().height());
        QVERIFY(window.geometry().contains(popover.geometry()));
        QCOMPARE(popover.geometry().bottom(), global.top() - Popover::defaultGap - 1);
        popover.close();
    }

    // A popover opened from within another keeps inside the window the
    // first belongs to, not inside the first popover.
    void anchorInAPopupKeepsToItsWindow()
    {
        QWidget window;
        window.setGeometry(100, 60, 500, 400);
        auto* button = new QLabel(QStringLiteral("Open"), &window);
        button->setGeometry(200, 330, 80, 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Popover outer(&window);
        auto* inner = new QLabel(QStringLiteral("Ada"));
        inner->setFixedSize(80, 20);
        outer.setContentWidget(inner);
        outer.showAnchored(button, Edge::Above);
        QVERIFY(window.geometry().contains(outer.geometry()));

        Popover card(inner);
        auto* content = new QLabel(QStringLiteral("Ada Lovelace"));
        content->setFixedSize(240, 90);
        card.setContentWidget(content);
        card.showAnchored(inner, Edge::Below);
        // A popup is a window of its own to Qt, so inner->window() would give the outer popover;
        // the area has to come from the window behind it.
        QCOMPARE(Popover::windowAreaOf(inner), window.geometry());
        QVERIFY(window.geometry().contains(card.geometry()));
        QVERIFY(!card.geometry().intersects(QRect(inner->mapToGlobal(QPoint()), inner->size())));
        card.close();
        outer.close();
    }

    void closingEmitsClosed()
    {
        QWidget window;
        auto* anchor = new QLabel(QStringLiteral("Anchor"), &window);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Popover popover(&window);
        popover.setContentWidget(new QLabel(QStringLiteral("<b>not bold</b>")));
        // Set up before the popover opens, so the count of 1 below also shows that opening emits
        // nothing.
        QSignalSpy closed(&popover, &Popover::closed);
        popover.showAnchored(anchor);
        QVERIFY(popover.isVisible());
        QVERIFY(popover.windowFlags().testFlag(Qt::Popup));
        popover.close();
        QCOMPARE(closed.count(), 1);
    }
};

QTEST_MAIN(PopoverTest)
#include "PopoverTest.moc"
