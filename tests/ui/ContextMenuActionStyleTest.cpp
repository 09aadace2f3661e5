/*
 * Checks the text and pressed-background colours that ContextMenuActionStyle gives each role, and
 * that a real row button follows them. Expected values are derived from Palette, so the tests pin
 * how role colours are used and not the shades themselves. The style functions take the appearance
 * as an argument, whereas the row test sets the global one in Palette first.
 */
#include "ui/ContextMenuActionButton.h"
#include "ui/ContextMenuActionStyle.h"
#include "ui/Palette.h"

#include <QTest>

using pellor::AppAppearance;
using pellor::ContextMenuActionStyle;
using pellor::Palette;
using Role = ContextMenuActionStyle::Role;

class ContextMenuActionStyleTest : public QObject {
    Q_OBJECT
private slots:
    void foreground_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("expected");
        const auto dark = AppAppearance::dark;
        QColor disabled = Palette::secondaryLabel(dark);
        // Half of the colour's own alpha, not a fixed 0.5: an alpha of 0.6 would become 0.3. The
        // result is compared exactly, so the rounding here must match that of the style.
        disabled.setAlphaF(disabled.alphaF() * 0.5f);
        QTest::newRow("normal") << Role::Normal << true << Palette::primaryText(dark);
        QTest::newRow("destructive") << Role::Destructive << true << Palette::systemRed(dark);
        QTest::newRow("cancel") << Role::Cancel << true << Palette::secondaryLabel(dark);
        // Both disabled rows expect the same colour, so being disabled outweighs the role, even
        // the red of a destructive action.
        QTest::newRow("destructive disabled") << Role::Destructive << false << disabled;
        QTest::newRow("normal disabled") << Role::Normal << false << disabled;
    }
    void foreground()
    {
        QFETCH(Role, role);
        QFETCH(bool, enabled);
        QFETCH(QColor, expected);
        QCOMPARE(ContextMenuActionStyle::foreground(role, enabled, AppAppearance::dark), expected);
    }

    void pressedBackgroundIsRoleColourAtEighteenPercent_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<QColor>("base");
        QTest::newRow("normal is accent") << Role::Normal << Palette::accentColor(AppAppearance::dark);
        QTest::newRow("destructive is red") << Role::Destructive << Palette::systemRed(AppAppearance::dark);
        QTest::newRow("cancel is secondary") << Role::Cancel << Palette::secondaryLabel(AppAppearance::dark);
    }
    void pressedBackgroundIsRoleColourAtEighteenPercent()
    {
        QFETCH(Role, role);
        QFETCH(QColor, base);
        const QColor pressed = ContextMenuActionStyle::pressedBackground(role, AppAppearance::dark);
        // rgb() leaves the alpha out, so this line checks the hue and the next one the opacity.
        QCOMPARE(pressed.rgb(), base.rgb());
        // The 18 percent scales the role colour's own alpha: 1.0 gives 0.18 and 0.5 gives 0.09.
        // The margin of 0.01 absorbs rounding of the stored alpha.
        QVERIFY(qAbs(pressed.alphaF() - base.alphaF() * 0.18) < 0.01);
    }

    void rowFillsWidthAndFollowsEnabledState()
    {
        pellor::ContextMenuActionButton row(QStringLiteral("Delete"), Role::Destructive);
        QCOMPARE(row.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        // The row takes no appearance argument, so the global one must be dark before its colour
        // is compared with the dark palette.
        Palette::setAppearance(AppAppearance::dark);
        QCOMPARE(row.currentForeground(), Palette::systemRed(AppAppearance::dark));
        row.setEnabled(false);
        QVERIFY(row.currentForeground() != Palette::systemRed(AppAppearance::dark));
    }
};

QTEST_MAIN(ContextMenuActionStyleTest)
#include "ContextMenuActionStyleTest.moc"
