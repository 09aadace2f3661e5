#include "boards/ToastManager.h"
#include "ui/Animations.h"
#include "ui/ToastOverlay.h"
#include "ui/ToastView.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using pellor::Toast;
using pellor::ToastManager;
using pellor::ToastOverlay;
using pellor::ToastType;
using pellor::ToastView;

namespace {

// Hides come due only when the test says so.
struct HeldHides {
    QList<std::function<void()>> pending;
    ToastManager::HideScheduler scheduler()
    {
        return [this](int, std::function<void()> due) { pending << std::move(due); };
    }
};

} // namespace

class ToastViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pellor::Animations::setEnabled(false); }

    void colours_data()
    {
        QTest::addColumn<ToastType>("type");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::newRow("success") << ToastType::Success << QColor::fromRgbF(0.14f, 0.41f, 0.24f)
                                 << QColor::fromRgbF(0.23f, 0.56f, 0.34f);
        QTest::newRow("error") << ToastType::Error << QColor::fromRgbF(0.48f, 0.14f, 0.16f)
                               << QColor::fromRgbF(0.62f, 0.22f, 0.24f);
        QTest::newRow("info") << ToastType::Info << QColor::fromRgbF(0.10f, 0.28f, 0.52f)
                              << QColor::fromRgbF(0.20f, 0.41f, 0.63f);
    }
    void colours()
    {
        QFETCH(ToastType, type);
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        QCOMPARE(ToastView::fillColor(type), fill);
        QCOMPARE(ToastView::borderColor(type), border);
    }

    void messageIsPlainText()
    {
        ToastView view;
        view.setToast(Toast{ToastType::Error, QStringLiteral("<img src=x> <b>Trip</b> & co"), std::nullopt, {}});
        auto* label = view.findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), QStringLiteral("<img src=x> <b>Trip</b> & co"));
    }

    void actionButtonNeedsTitleAndAction()
    {
        ToastView view;
        view.setToast(Toast{ToastType::Info, QStringLiteral("Moved"), QStringLiteral("Undo"), {}});
        QVERIFY(!view.showsAction());
        QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
        bool ran = false;
        view.setToast(Toast{ToastType::Info, QStringLiteral("Moved"), QStringLiteral("Undo"), [&ran] { ran = true; }});
        QVERIFY(view.showsAction());
        QVERIFY(!view.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void overlayPlacesBubbleAtTheBottom_data()
    {
        QTest::addColumn<QSize>("host");
        QTest::addColumn<int>("bubbleWidth");
        QTest::newRow("wide window") << QSize(900, 600) << 378;
        QTest::newRow("narrow window") << QSize(300, 600) << 252;
    }
    void overlayPlacesBubbleAtTheBottom()
    {
        QFETCH(QSize, host);
        QFETCH(int, bubbleWidth);
        ToastView view;
        view.setToast(Toast{ToastType::Success, QStringLiteral("Item added"), std::nullopt, {}});
        const QRect geometry = ToastOverlay::restingGeometry(view, host);
        const QRect bubble = geometry.marginsRemoved(ToastView::shadowMargins);
        QCOMPARE(bubble.width(), bubbleWidth);
        QCOMPARE(host.height() - (bubble.bottom() + 1), ToastOverlay::inset);
        QVERIFY(qAbs((bubble.left()) - (host.width() - bubble.right() - 1)) <= 1);  // centred
        QVERIFY(bubble.left() >= ToastOverlay::inset);
    }

    // A usual message sits on one line, in the text size of the rest of the window.
    void messageUsesTheUiFont()
    {
        ToastView view;
        view.setToast(Toast{ToastType::Success, QStringLiteral("Created board \"On My Mac\""), std::nullopt, {}});
        auto* label = view.findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->font().pointSizeF(), QApplication::font().pointSizeF());
        const int oneLine = label->fontMetrics().lineSpacing();
        QVERIFY(label->heightForWidth(ToastView::maximumContentWidth) < 2 * oneLine);
    }

    void longMessageWrapsWithinMaximumWidth()
    {
        ToastView view;
        const QString longText = QStringLiteral("Couldn't sync item to server. Added local only. ").repeated(4);
        view.setToast(Toast{ToastType::Info, longText, std::nullopt, {}});
        ToastView shortView;
        shortView.setToast(Toast{ToastType::Info, QStringLiteral("Done"), std::nullopt, {}});
        const int width = view.sizeHint().width();
        QVERIFY(view.heightForWidth(width) > shortView.heightForWidth(width));
        QCOMPARE(width - ToastView::shadowMargins.left() - ToastView::shadowMargins.right(), ToastView::maximumBubbleWidth);
    }

    void overlayFollowsManager()
    {
        HeldHides hides;
        ToastManager manager(hides.scheduler());
        QWidget host;
        host.resize(800, 500);
        ToastOverlay overlay(manager, &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(!overlay.view()->isVisible());

        manager.showSuccess(QStringLiteral("Item added"), 2.5);
        QVERIFY(overlay.view()->isVisible());
        QCOMPARE(overlay.presence(), 1.0);
        QCOMPARE(overlay.view()->geometry(), ToastOverlay::restingGeometry(*overlay.view(), host.size()));
        QCOMPARE(overlay.view()->type(), ToastType::Success);

        // Replaced in place: no exit in between.
        QSignalSpy presenceSpy(&manager, &ToastManager::isShowingChanged);
        manager.showError(QStringLiteral("Server error"), 4.0);
        QVERIFY(overlay.view()->isVisible());
        QCOMPARE(overlay.view()->message(), QStringLiteral("Server error"));
        QCOMPARE(overlay.view()->type(), ToastType::Error);
        QCOMPARE(presenceSpy.count(), 0);

        hides.pending.last()();
        QVERIFY(!overlay.view()->isVisible());
        QCOMPARE(overlay.presence(), 0.0);
    }

    void suppressedOverlayShowsNothingUntilReleased()
    {
        HeldHides hides;
        ToastManager manager(hides.scheduler());
        QWidget host;
        host.resize(800, 500);
        ToastOverlay overlay(manager, &host);
        host.show();
        manager.showInfo(QStringLiteral("Synced"), 2.5);
        overlay.setSuppressed(true);
        QVERIFY(!overlay.view()->isVisible());
        overlay.setSuppressed(false);  // the toast's time is not over yet
        QVERIFY(overlay.view()->isVisible());
        overlay.setSuppressed(true);
        hides.pending.last()();
        overlay.setSuppressed(false);  // hidden meanwhile: stays gone
        QVERIFY(!overlay.view()->isVisible());
    }

    void animatedEntryRisesIntoPlace()
    {
        pellor::Animations::setEnabled(true);
        HeldHides hides;
        ToastManager manager(hides.scheduler());
        QWidget host;
        host.resize(800, 500);
        ToastOverlay overlay(manager, &host);
        host.show();
        manager.showInfo(QStringLiteral("Synced"), 2.5);
        const QRect resting = ToastOverlay::restingGeometry(*overlay.view(), host.size());
        QVERIFY(overlay.view()->geometry().top() > resting.top());
        QTRY_COMPARE(overlay.view()->geometry(), resting);
        hides.pending.last()();
        QTRY_VERIFY(!overlay.view()->isVisible());
        pellor::Animations::setEnabled(false);
    }
};

QTEST_MAIN(ToastViewTest)
#include "ToastViewTest.moc"
