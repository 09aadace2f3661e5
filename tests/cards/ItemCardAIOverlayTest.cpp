/*
 * Checks the overlay that shows a Markdown text with accept, edit and cancel choices, and two
 * helpers of the card delegate. The overlay is driven by a key or a button click, and signal spies
 * record which choice it reports. The delegate helpers are called directly, without a view: one
 * maps a time to a shimmer phase, the other draws the pill for a dragged card.
 */
#include "cards/ItemCardAIOverlay.h"
#include "cards/ItemCardDelegate.h"
#include "text/MarkdownRenderer.h"
#include "ui/ActionButton.h"
#include "ui/Animations.h"

#include <QSignalSpy>
#include <QTest>

using namespace pellor;

class ItemCardAIOverlayTest : public QObject {
    Q_OBJECT

private slots:
    // These views are checked at rest; motion has tests of its own.
    void initTestCase() { pellor::Animations::setEnabled(false); }

    // Return accepts, Escape cancels, each button reports its own choice.
    void keysAndButtons_data()
    {
        QTest::addColumn<int>("key"); // 0: click the button named below
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("signal");
        QTest::newRow("return") << int(Qt::Key_Return) << QString() << "accepted";
        QTest::newRow("escape") << int(Qt::Key_Escape) << QString() << "cancelled";
        QTest::newRow("accept") << 0 << "accept" << "accepted";
        QTest::newRow("edit") << 0 << "edit" << "editRequested";
        QTest::newRow("cancel") << 0 << "cancel" << "cancelled";
    }

    // The spies are connected before the input and all three are counted, so a case also fails if
    // a second signal comes along or the right one fires twice. Keys are sent to the overlay
    // itself, not to a button.
    void keysAndButtons()
    {
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(QString, signal);
        ItemCardAIOverlay overlay(QStringLiteral("A **better** text"), {});
        QSignalSpy accepted(&overlay, &ItemCardAIOverlay::accepted);
        QSignalSpy edit(&overlay, &ItemCardAIOverlay::editRequested);
        QSignalSpy cancelled(&overlay, &ItemCardAIOverlay::cancelled);
        if (key)
            QTest::keyClick(&overlay, Qt::Key(key));
        else if (button == "accept")
            overlay.acceptButton()->click();
        else if (button == "edit")
            overlay.editButton()->click();
        else
            overlay.cancelButton()->click();
        QCOMPARE(accepted.count(), signal == "accepted" ? 1 : 0);
        QCOMPARE(edit.count(), signal == "editRequested" ? 1 : 0);
        QCOMPARE(cancelled.count(), signal == "cancelled" ? 1 : 0);
        // The renderer hands back the Markdown source with its asterisks, not the formatted text,
        // and none of the choices alters it.
        QCOMPARE(overlay.renderer()->text(), QStringLiteral("A **better** text"));
    }

    // The phase is the position within a period of 1200, as a fraction: 600 / 1200 gives 0.5, and
    // 1200 wraps round to 0. It stays below 1, even at 1199.
    void shimmerPhaseRepeatsEveryPeriod()
    {
        QCOMPARE(ItemCardDelegate::shimmerPhase(0), 0.0);
        QCOMPARE(ItemCardDelegate::shimmerPhase(600), 0.5);
        QCOMPARE(ItemCardDelegate::shimmerPhase(1200), 0.0);
        QVERIFY(ItemCardDelegate::shimmerPhase(1199) < 1.0);
    }

    // The dragged card's pill: 60 × 24, whatever the text.
    void dragPreviewSize()
    {
        Item item;
        item.content = QStringLiteral("A very long line of text that cannot fit in the pill at all");
        const QPixmap pill = ItemCardDelegate::dragPreview(item, 2.0);
        // deviceIndependentSize() divides the raw size by the pixel ratio: at a ratio of 2, a 60 ×
        // 24 pill holds 120 × 48 pixels.
        QCOMPARE(pill.deviceIndependentSize().toSize(), QSize(60, 24));
    }
};

QTEST_MAIN(ItemCardAIOverlayTest)
#include "ItemCardAIOverlayTest.moc"
