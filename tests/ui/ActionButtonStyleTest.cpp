/*
 * Compares the colours that ActionButtonStyle computes with literal expectations, then checks a
 * live ActionButton for its size, its press scaling and the fill it takes from a container. Qt
 * Test runs colors() once for each row that colors_data() adds. Expected colours are built from a
 * few shared base colours plus an opacity, and near() does the comparing because colour channels
 * are rounded when stored. Animations are switched off before the first test, and the press test
 * needs this because it reads the scale straight after the mouse event.
 */
#include "ui/ActionButton.h"
#include "ui/ActionButtonStyle.h"
#include "ui/Animations.h"
#include "ui/Palette.h"
#include "ui/PrimaryActionColor.h"

#include <QTest>
#include <QVBoxLayout>

using pellor::ActionButton;
using pellor::ActionButtonStyle;
using pellor::AppAppearance;
using Variant = ActionButtonStyle::Variant;

namespace {

// Works on its own copy, so the shared base colours below keep their full opacity from row to row.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Allows a difference of one 8-bit step per channel, about 0.0039, plus a hair for floating-point
// error. An expected opacity of 0.68 therefore matches 173/255, which is 0.6784, but not 0.69.
// Alpha is compared like the other channels, so a right hue at the wrong opacity still fails.
bool near(const QColor& a, const QColor& b)
{
    const double tolerance = 1.0 / 255.0 + 1e-6;
    return std::abs(a.redF() - b.redF()) <= tolerance && std::abs(a.greenF() - b.greenF()) <= tolerance
        && std::abs(a.blueF() - b.blueF()) <= tolerance && std::abs(a.alphaF() - b.alphaF()) <= tolerance;
}

const QColor orange(237, 128, 16);
const QColor cream(246, 223, 192);
// These channels fall between 8-bit steps (0.36 * 255 is 91.8), so a colour rounded to 8 bits
// differs slightly from this one and matches only through the tolerance in near().
const QColor slate = QColor::fromRgbF(0.36f, 0.38f, 0.42f);
const QColor white(255, 255, 255);
const QColor black(0, 0, 0);

} // namespace

class ActionButtonStyleTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once, before the first test. The switch is global to the process, so it
    // holds for the tests that follow.
    void initTestCase() { pellor::Animations::setEnabled(false); }

    void colors_data()
    {
        // The values streamed into a row must follow this column order and these types exactly; Qt
        // Test stops on a mismatch at run time, not at compile time.
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<AppAppearance>("scheme");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("hovering");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QColor>("ring");
        const auto dark = AppAppearance::dark;
        const auto light = AppAppearance::light;
        // Read from the palette, so the light row follows a change of accent there, while the dark
        // rows pin the orange as a literal.
        const QColor accentLight = pellor::Palette::accentColor(light);

        QTest::newRow("primary dark rest") << Variant::Primary << dark << true << false << false
            << withAlpha(orange, 0.68) << withAlpha(white, 0.9) << withAlpha(white, 0.4) << withAlpha(white, 0.9);
        QTest::newRow("primary dark hover") << Variant::Primary << dark << true << false << true
            << withAlpha(orange, 0.76) << withAlpha(white, 0.9) << withAlpha(white, 0.4) << withAlpha(white, 0.9);
        // Hovering is set here too, so the row also shows that pressed wins over hover: the fill
        // is 0.82, not the 0.76 of the hover row.
        QTest::newRow("primary dark pressed") << Variant::Primary << dark << true << true << true
            << withAlpha(orange, 0.82) << withAlpha(white, 0.9) << withAlpha(white, 0.5) << withAlpha(white, 0.9);
        // Disabled wins over hover in the same way, giving a fill of 0.32. The ring keeps its 0.9,
        // as it does in the other primary rows.
        QTest::newRow("primary dark disabled") << Variant::Primary << dark << false << false << true
            << withAlpha(orange, 0.32) << withAlpha(white, 0.65) << withAlpha(white, 0.25) << withAlpha(white, 0.9);
        QTest::newRow("primary light uses accent") << Variant::Primary << light << true << false << false
            << withAlpha(accentLight, 0.68) << withAlpha(white, 0.9) << withAlpha(white, 0.4) << withAlpha(white, 0.9);

        QTest::newRow("secondary dark rest") << Variant::Secondary << dark << true << false << false
            << withAlpha(cream, 0.87) << withAlpha(black, 0.8) << withAlpha(black, 0.65) << withAlpha(black, 0.75);
        QTest::newRow("secondary dark hover") << Variant::Secondary << dark << true << false << true
            << withAlpha(cream, 0.94) << withAlpha(black, 0.8) << withAlpha(black, 0.65) << withAlpha(black, 0.75);
        // Pressed without hovering, as opposed to the primary row. The fill becomes fully opaque
        // and the border rises from 0.65 to 0.9, while the text stays at 0.8.
        QTest::newRow("secondary dark pressed") << Variant::Secondary << dark << true << true << false
            << withAlpha(cream, 1.0) << withAlpha(black, 0.8) << withAlpha(black, 0.9) << withAlpha(black, 0.75);
        QTest::newRow("secondary dark disabled") << Variant::Secondary << dark << false << false << false
            << withAlpha(cream, 0.35) << withAlpha(black, 0.45) << withAlpha(black, 0.35) << withAlpha(black, 0.75);
        // The light scheme swaps cream and black for slate and white. The fill opacities match the
        // dark rows, 0.87 at rest and 0.35 when disabled, but text and ring have their own values.
        QTest::newRow("secondary light rest") << Variant::Secondary << light << true << false << false
            << withAlpha(slate, 0.87) << withAlpha(white, 0.86) << withAlpha(white, 0.65) << withAlpha(white, 0.95);
        QTest::newRow("secondary light disabled") << Variant::Secondary << light << false << false << false
            << withAlpha(slate, 0.35) << withAlpha(white, 0.55) << withAlpha(white, 0.35) << withAlpha(white, 0.95);
    }
    void colors()
    {
        QFETCH(Variant, variant);
        QFETCH(AppAppearance, scheme);
        QFETCH(bool, enabled);
        QFETCH(bool, pressed);
        QFETCH(bool, hovering);
        QFETCH(QColor, fill);
        QFETCH(QColor, text);
        QFETCH(QColor, border);
        QFETCH(QColor, ring);
        // The three flags fill the state by position. All are bool, so swapping two would still
        // compile and quietly test the wrong state.
        const auto colors = ActionButtonStyle::colors(variant, scheme, {enabled, pressed, hovering});
        // On failure the message shows the computed colour as #AARRGGBB, so a wrong opacity can be
        // read from the first two digits.
        QVERIFY2(near(colors.fill, fill), qPrintable(colors.fill.name(QColor::HexArgb)));
        QVERIFY2(near(colors.text, text), qPrintable(colors.text.name(QColor::HexArgb)));
        QVERIFY2(near(colors.border, border), qPrintable(colors.border.name(QColor::HexArgb)));
        QVERIFY2(near(colors.hoverRing, ring), qPrintable(colors.hoverRing.name(QColor::HexArgb)));
    }

    void primaryActionColorWinsInBothSchemes()
    {
        const QColor purple(120, 60, 200);
        // The empty braces leave the state at its defaults. The expected 0.68 is the resting
        // opacity, so this also pins the default state as enabled, not pressed and not hovered.
        for (const auto scheme : {AppAppearance::dark, AppAppearance::light}) {
            const auto colors = ActionButtonStyle::colors(Variant::Primary, scheme, {}, purple);
            QVERIFY(near(colors.fill, withAlpha(purple, 0.68)));
        }
        // The secondary variant ignores it.
        const auto secondary = ActionButtonStyle::colors(Variant::Secondary, AppAppearance::dark, {}, purple);
        QVERIFY(near(secondary.fill, withAlpha(cream, 0.87)));
    }

    // The colour is looked up from the button through its parents, and the nearest container with
    // a colour wins. The outer widget owns the inner one, which owns the button, so all three go
    // away together when the test ends.
    void buttonReadsColourFromNearestContainer()
    {
        QWidget outer;
        auto* inner = new QWidget(&outer);
        auto* button = new ActionButton(QStringLiteral("Save"), Variant::Primary, inner);
        // Nothing is set on either container yet, so the lookup gives an empty result and the
        // style's own colour would apply.
        QVERIFY(!pellor::PrimaryActionColor::resolve(button));
        pellor::PrimaryActionColor::set(&outer, QColor(10, 200, 90));
        QCOMPARE(*pellor::PrimaryActionColor::resolve(button), QColor(10, 200, 90));
        // The inner container now hides the outer colour. The button picks this up although it was
        // created earlier, and the 0.68 holds in both schemes, so the current appearance does not
        // matter here.
        pellor::PrimaryActionColor::set(inner, QColor(200, 10, 90));
        QVERIFY(near(button->currentColors().fill, withAlpha(QColor(200, 10, 90), 0.68)));
        // Clearing the inner colour makes that container transparent to the lookup again, so the
        // outer colour returns.
        pellor::PrimaryActionColor::set(inner, std::nullopt);
        QCOMPARE(*pellor::PrimaryActionColor::resolve(button), QColor(10, 200, 90));
    }

    void buttonKeepsMinimumSizeAndOneLine()
    {
        ActionButton shortLabel(QStringLiteral("OK"));
        QVERIFY(shortLabel.sizeHint().width() >= 94);
        QVERIFY(shortLabel.sizeHint().height() >= 29);
        ActionButton longLabel(QStringLiteral("A rather long label that does not fit in a small button"));
        // The long label must widen the button past the minimum, and the equal heights below show
        // that it did so without wrapping onto a second line.
        QVERIFY(longLabel.sizeHint().width() > 94);
        QCOMPARE(longLabel.sizeHint().height(), shortLabel.sizeHint().height());
    }

    void pressingScalesDownAndBack()
    {
        ActionButton button(QStringLiteral("Go"));
        button.show();
        // The window has to be on screen before mouse events are sent to it, otherwise the press
        // could be lost.
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mousePress(&button, Qt::LeftButton);
        // Reading the scale without waiting works because, with animations off, a change lands on
        // its end value at once.
        QCOMPARE(button.pressScale(), ActionButtonStyle::pressedScale);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(button.pressScale(), 1.0);
    }
};

QTEST_MAIN(ActionButtonStyleTest)
#include "ActionButtonStyleTest.moc"
