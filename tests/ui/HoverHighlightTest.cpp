/*
 * Tests hover highlighting at two levels: the colours and shapes a HoverHighlightStyle describes,
 * and the HoverHighlightModifier that applies them to a widget. Pointer movement is simulated with
 * enter and leave events sent to the target, which the modifier follows by changing its opacity
 * and the target's text colour. Most checks read the result straight after an event and so need
 * animations switched off. One test turns them on for its own run and off again at the end.
 */
#include "ui/Animations.h"
#include "ui/HoverHighlightModifier.h"
#include "ui/HoverHighlightStyle.h"

#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTest>

using pellor::HoverHighlightModifier;
using pellor::HoverHighlightStyle;

namespace {
// Three clearly different colours, so a failed comparison shows which of them was used by mistake.
const QColor normal(100, 100, 100);
const QColor hover(200, 200, 200);
const QColor active(237, 128, 16);

// sendEvent() delivers before it returns, so callers can check the result on the next line. No
// real pointer is involved.
void sendEnter(QWidget* widget)
{
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(widget, &enter);
}

void sendLeave(QWidget* widget)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}
} // namespace

class HoverHighlightTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pellor::Animations::setEnabled(false); }

    void foregroundColour_data()
    {
        QTest::addColumn<HoverHighlightStyle>("style");
        QTest::addColumn<bool>("hovering");
        QTest::addColumn<QColor>("expected");
        const auto plain = HoverHighlightStyle::foreground(normal, hover);
        const auto activeShown = HoverHighlightStyle::foreground(normal, hover, active, true);
        // The active flag is set but there is no active colour. The rows built from this expect
        // the normal and hover colours, as if the flag were off.
        const auto activeMissing = HoverHighlightStyle::foreground(normal, hover, std::nullopt, true);
        const auto activeOff = HoverHighlightStyle::foreground(normal, hover, active, false);
        const auto combined = HoverHighlightStyle::combined(Qt::white, 6, normal, hover, active, true);
        QTest::newRow("normal") << plain << false << normal;
        QTest::newRow("hover") << plain << true << hover;
        QTest::newRow("active wins over hover") << activeShown << true << active;
        QTest::newRow("active wins at rest") << activeShown << false << active;
        QTest::newRow("active flag without colour is plain hover") << activeMissing << true << hover;
        QTest::newRow("active flag without colour at rest") << activeMissing << false << normal;
        // The reverse case: an active colour is given but the flag is off, so it must not show.
        QTest::newRow("active colour but not active") << activeOff << true << hover;
        QTest::newRow("combined active") << combined << false << active;
    }
    void foregroundColour()
    {
        QFETCH(HoverHighlightStyle, style);
        QFETCH(bool, hovering);
        QFETCH(QColor, expected);
        // The colour is optional; value() throws when there is none, so a style that wrongly gives
        // no colour cannot pass unnoticed.
        QCOMPARE(style.foregroundColor(hovering).value(), expected);
    }

    void backgroundAndBorderLeaveForegroundAlone()
    {
        // Even while hovering, a background or border style gives no text colour, which tells the
        // caller to leave the text as it is. In turn, a pure foreground style draws no shape.
        QVERIFY(!HoverHighlightStyle::background(Qt::white, 6).foregroundColor(true));
        QVERIFY(!HoverHighlightStyle::border(Qt::white, 6, 2).foregroundColor(true));
        QVERIFY(!HoverHighlightStyle::foreground(normal, hover).drawsShape());
    }

    void borderLiesInsideTheBounds()
    {
        const QRectF bounds(0, 0, 40, 20);
        // A pen paints half its width on either side of its path, so the path is moved in by half
        // the border: 2 / 2 = 1 at each edge, leaving 40 - 2 = 38 by 20 - 2 = 18. The stroke then
        // covers x from 0 to 2 and stays within the bounds.
        QCOMPARE(HoverHighlightStyle::borderStrokeRect(bounds, 2), QRectF(1, 1, 38, 18));

        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is cleared before the alpha values can mean
        // anything.
        image.fill(Qt::transparent);
        {
            // The block ends the painter before the pixels are read.
            QPainter painter(&image);
            HoverHighlightStyle::border(QColor(255, 0, 0), 0, 2).paint(painter, bounds, 1.0);
        }
        // Both pixel columns of the 2 px border are painted, nothing is cut off.
        QCOMPARE(qAlpha(image.pixel(0, 10)), 255);
        // Row 10 is halfway down, away from the horizontal edges, so the samples meet just the
        // left and right sides. The pixel in the middle must stay empty.
        QCOMPARE(qAlpha(image.pixel(1, 10)), 255);
        QCOMPARE(qAlpha(image.pixel(39, 10)), 255);
        QCOMPARE(qAlpha(image.pixel(38, 10)), 255);
        QCOMPARE(qAlpha(image.pixel(20, 10)), 0);
    }

    void modifierFollowsThePointer()
    {
        QLabel target(QStringLiteral("Boards"));
        target.resize(80, 24);
        target.show();
        QList<bool> effects;
        // The callback records each hover state it is given, including the one reported during
        // installation.
        auto* modifier = HoverHighlightModifier::install(&target, HoverHighlightStyle::combined(Qt::white, 6, normal, hover),
                                                         [&effects](QWidget*, bool hovering) { effects << hovering; });
        QCOMPARE(modifier->geometry(), target.rect());
        // The modifier covers the whole target, so without this attribute it would catch the mouse
        // events meant for the widget below.
        QVERIFY(modifier->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(target.palette().color(QPalette::WindowText), normal);
        QCOMPARE(modifier->highlightOpacity(), 0.0);

        sendEnter(&target);
        QVERIFY(modifier->isHovering());
        QCOMPARE(modifier->highlightOpacity(), 1.0);
        QCOMPARE(target.palette().color(QPalette::WindowText), hover);

        sendLeave(&target);
        QVERIFY(!modifier->isHovering());
        QCOMPARE(modifier->highlightOpacity(), 0.0);
        QCOMPARE(target.palette().color(QPalette::WindowText), normal);
        // The first false comes from installing the modifier, before any event was sent; true and
        // false then follow from the enter and the leave.
        QCOMPARE(effects, (QList<bool>{false, true, false}));

        target.resize(120, 30);
        QCOMPARE(modifier->geometry(), target.rect());
    }

    void animationsSwitchedOffLandAtOnce()
    {
        QObject target;
        target.setProperty("level", 0.0);
        bool finished = false;
        // With animations off nothing is started, so the result is null and the 500 ms do not
        // apply. The end value is set and the callback run before the call returns, so code that
        // waits for the callback works either way.
        QVERIFY(!pellor::Animations::animate(&target, "level", 1.0, 500, QEasingCurve::Linear, [&] { finished = true; }));
        QCOMPARE(target.property("level").toDouble(), 1.0);
        QVERIFY(finished);
    }

    void runningAnimationIsReplacedByTheNext()
    {
        pellor::Animations::setEnabled(true);
        QLabel target;
        // Declared after the label, so it is destroyed before the label is.
        HoverHighlightModifier modifier(&target, HoverHighlightStyle::background(Qt::white, 4));
        // The leave follows at once, while the fade-in has hardly begun. If both animations kept
        // running they would fight over the opacity.
        sendEnter(&target);
        sendLeave(&target);
        // Only the latest change is on its way, and it ends at rest.
        QTRY_COMPARE(modifier.highlightOpacity(), 0.0);
        pellor::Animations::setEnabled(false);
    }
};

QTEST_MAIN(HoverHighlightTest)
#include "HoverHighlightTest.moc"
