/*
 * Checks the colours Palette hands out for the light and the dark appearance, how it mixes two
 * colours, and which appearance a call without an argument uses. Each table row pairs a Palette
 * function with its two expected colours, and one test body calls it with both appearances named,
 * so the rows don't depend on the current one. Colours built on system colours are compared with
 * the same mix of what Palette reports for those. The appearance set with setAppearance stays in
 * force after a test, and the last test leaves it dark.
 */
#include "ui/Palette.h"

#include <QTest>

#include <functional>

using pellor::AppAppearance;
using pellor::Palette;

using ColorOf = std::function<QColor(AppAppearance)>;
Q_DECLARE_METATYPE(ColorOf)

namespace {

QColor rgba(int red, int green, int blue, double alpha)
{
    QColor color(red, green, blue);
    color.setAlphaF(float(alpha));
    return color;
}

bool near(const QColor& a, const QColor& b)
{
    // One step of an 8-bit channel, about 0.0039, with a little added for floating-point error. A
    // fill given as 0.88 thus matches 224 of 255 (0.8784), while alphas of 0.04 and 0.05 still
    // count as different.
    const double tolerance = 1.0 / 255.0 + 1e-6;
    return std::abs(a.redF() - b.redF()) <= tolerance && std::abs(a.greenF() - b.greenF()) <= tolerance
        && std::abs(a.blueF() - b.blueF()) <= tolerance && std::abs(a.alphaF() - b.alphaF()) <= tolerance;
}

} // namespace

class PaletteTest : public QObject {
    Q_OBJECT
private slots:
    void colourValues_data()
    {
        QTest::addColumn<ColorOf>("color");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        const QColor label = Palette::systemLabel(AppAppearance::light);
        QTest::newRow("primaryText") << ColorOf(&Palette::primaryText) << label << QColor(224, 224, 224);
        QTest::newRow("labelText") << ColorOf(&Palette::labelText) << label << QColor(224, 224, 224);
        QTest::newRow("neutralFill") << ColorOf(&Palette::neutralFill) << QColor::fromRgbF(0.88f, 0.88f, 0.88f)
                                     << QColor::fromRgbF(0.28f, 0.28f, 0.28f);
        QTest::newRow("subtleFill") << ColorOf(&Palette::subtleFill) << rgba(0, 0, 0, 0.04) << rgba(255, 255, 255, 0.05);
        QTest::newRow("hoverFill") << ColorOf(&Palette::hoverFill) << rgba(0, 0, 0, 0.05) << rgba(255, 255, 255, 0.08);
        QTest::newRow("hairline") << ColorOf(&Palette::hairline) << rgba(0, 0, 0, 0.08) << rgba(255, 255, 255, 0.08);
        QTest::newRow("strongHairline") << ColorOf(&Palette::strongHairline) << rgba(0, 0, 0, 0.12)
                                        << rgba(255, 255, 255, 0.14);
        QTest::newRow("softShadow") << ColorOf(&Palette::softShadow) << QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.35f)
                                    << QColor::fromRgbF(0.05f, 0.05f, 0.05f, 0.55f);
        const QColor accentLight = Palette::controlAccent(AppAppearance::light);
        const QColor accentDark = Palette::controlAccent(AppAppearance::dark);
        QTest::newRow("accentFill") << ColorOf(&Palette::accentFill) << Palette::withAlpha(accentLight, 0.12)
                                    << Palette::withAlpha(accentDark, 0.22);
        // Shares its light alpha with accentFill; only the dark ones differ, and the 0.02 between
        // 0.22 and 0.24 is wide enough for near() to tell them apart.
        QTest::newRow("accentFillStrong") << ColorOf(&Palette::accentFillStrong) << Palette::withAlpha(accentLight, 0.12)
                                          << Palette::withAlpha(accentDark, 0.24);
        QTest::newRow("accentStroke") << ColorOf(&Palette::accentStroke) << Palette::withAlpha(accentLight, 0.25)
                                      << Palette::withAlpha(accentDark, 0.45);
        QTest::newRow("softBlue") << ColorOf(&Palette::softBlue)
                                  << Palette::blended(Palette::systemBlue(AppAppearance::light), 0.35, Qt::white)
                                  << Palette::blended(Palette::systemBlue(AppAppearance::dark), 0.20, Qt::white);
        QTest::newRow("mutedGrayText") << ColorOf(&Palette::mutedGrayText)
                                       << Palette::blended(Palette::systemGray(AppAppearance::light), 0.40,
                                                           Palette::systemLabel(AppAppearance::light))
                                       << Palette::blended(Palette::systemGray(AppAppearance::dark), 0.60,
                                                           Palette::systemLabel(AppAppearance::dark));
    }
    void colourValues()
    {
        QFETCH(ColorOf, color);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        QVERIFY2(near(color(AppAppearance::light), light), qPrintable(color(AppAppearance::light).name(QColor::HexArgb)));
        QVERIFY2(near(color(AppAppearance::dark), dark), qPrintable(color(AppAppearance::dark).name(QColor::HexArgb)));
    }

    void blendMixesComponentsAndAlpha()
    {
        // Colour and alpha mix separately, without weighting by alpha: red is 0 * 0.75 + 1 * 0.25
        // = 0.25 although the white is fully transparent, and alpha is 1 * 0.75 + 0 * 0.25 = 0.75.
        const QColor mixed = Palette::blended(QColor(0, 0, 0, 255), 0.25, QColor(255, 255, 255, 0));
        QVERIFY(near(mixed, QColor::fromRgbF(0.25f, 0.25f, 0.25f, 0.75f)));
        // An invalid second colour leaves the first as it is; counted as black it would give (5,
        // 10, 15).
        QCOMPARE(Palette::blended(QColor(10, 20, 30), 0.5, QColor()), QColor(10, 20, 30));
    }

    void defaultArgumentFollowsCurrentAppearance()
    {
        Palette::setAppearance(AppAppearance::light);
        QCOMPARE(Palette::hoverFill(), Palette::hoverFill(AppAppearance::light));
        Palette::setAppearance(AppAppearance::dark);
        // The light and dark fills differ, so a default fixed to either appearance would fail one
        // of the two comparisons.
        QCOMPARE(Palette::hoverFill(), Palette::hoverFill(AppAppearance::dark));
        QCOMPARE(Palette::primaryText(), QColor(224, 224, 224));
    }
};

QTEST_MAIN(PaletteTest)
#include "PaletteTest.moc"
