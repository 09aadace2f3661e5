/*
 * Puts the outline on an empty window, adds content, resizes, and then checks the geometry and
 * stacking of the strips that edgesOf() finds among the window's direct children.
 */
#include "ui/WindowOutline.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace pellor;

// The hairline follows the window's edges, stays above content added later
// and lets the mouse through.
class WindowOutlineTest : public QObject {
    Q_OBJECT

    static QList<QWidget*> edgesOf(QWidget& window)
    {
        // The strips are recognised by letting the mouse through, so content added to the test
        // window must not set that attribute.
        QList<QWidget*> edges;
        for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->testAttribute(Qt::WA_TransparentForMouseEvents))
                edges.append(child);
        }
        return edges;
    }

private slots:
    void followsTheEdges()
    {
        QWidget window;
        window.resize(300, 200);
        // Created before the label on purpose: Qt stacks later siblings higher, so the outline has
        // to raise itself.
        new WindowOutline(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* content = new QLabel(QStringLiteral("content"), &window);
        content->setAutoFillBackground(true);
        layout->addWidget(content);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.resize(420, 260);
        QTRY_COMPARE(window.size(), QSize(420, 260));
        const QList<QWidget*> edges = edgesOf(window);
        QCOMPARE(edges.size(), 4);
        QRegion covered;
        for (QWidget* edge : edges) {
            QVERIFY(edge->isVisible());
            QVERIFY(edge->width() == 1 || edge->height() == 1);
            covered += edge->geometry();
        }
        // At 420 x 260 the inner rectangle is 418 x 258, leaving a ring one pixel wide. Regions
        // merge overlaps, so it doesn't matter which strip covers a corner.
        QCOMPARE(covered, QRegion(window.rect()) - QRegion(window.rect().adjusted(1, 1, -1, -1)));
        // Above the content that came after them.
        const QList<QObject*> order = window.children();
        // children() follows the stacking order, the topmost last.
        QVERIFY(order.indexOf(edges.first()) > order.indexOf(content));
    }
};

QTEST_MAIN(WindowOutlineTest)
#include "WindowOutlineTest.moc"
