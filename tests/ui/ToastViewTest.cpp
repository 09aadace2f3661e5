/*
 * Tests the toast bubble, its action button and the overlay that places both over a host widget.
 * Tests of the bubble alone hand a Toast straight to a ToastView; tests of the whole chain call
 * the ToastManager and then look at the view and button the overlay shows. The manager's timed
 * hides land in a list instead of a timer, and a test ends a toast's time by calling the last
 * entry. Animations are turned off before the first test, so results can be checked right after a
 * call; the two tests about movement turn them on and then off again.
 */
#include "boards/ToastManager.h"
#include "support/SteppedAnimationClock.h"
#include "ui/Animations.h"
#include "ui/Palette.h"
#include "ui/ToastActionButton.h"
#include "ui/ToastOverlay.h"
#include "ui/ToastView.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <algorithm>

using pellor::Toast;
using pellor::ToastActionButton;
using pellor::ToastManager;
using pellor::ToastOverlay;
using pellor::ToastType;
using pellor::ToastView;

namespace {

// Hides come due only when the test says so.
struct HeldHides {
    // In the order the manager asked for them. A callback stays in the list after it has run, so
    // last() is the newest request, not the next one due.
    QList<std::function<void()>> pending;
    ToastManager::HideScheduler scheduler()
    {
        // The delay is dropped, so the seconds passed to the manager have no effect in these
        // tests. The lambda keeps `this`: the struct must outlive the manager and stay where it
        // is.
        return [this](int, std::function<void()> due) { pending << std::move(due); };
    }
};

qreal opacityOf(const QWidget* widget)
{
    // The cast gives null both for no effect and for an effect of another kind, and either counts
    // as fully opaque.
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// The action button is where the bubble keeps room for it, below the
// message inside the bubble, and as opaque as the bubble.
bool buttonFollowsBubble(const ToastOverlay& overlay)
{
    const ToastView* view = overlay.view();
    const ToastActionButton* button = overlay.actionButton();
    // actionRect() and bubbleRect() are in the view's own coordinates. Adding the view's position
    // turns them into the host's, in which the button's geometry is given.
    const QRect room = view->actionRect().translated(view->pos());
    const QRect bubble = view->bubbleRect().translated(view->pos());
    // Opacities are compared exactly, so the button has to carry the very value the view has. The
    // size check ties the room in the bubble to what the button asks for.
    if (button->geometry() != room || !bubble.contains(room) || button->size() != button->sizeHint()
        || opacityOf(button) != opacityOf(view)) {
        // A failed QVERIFY on the result would say only that it was false, so the numbers are
        // printed here.
        qWarning() << "button" << button->geometry() << opacityOf(button) << "room" << room << "bubble" << bubble
                   << opacityOf(view);
        return false;
    }
    return true;
}

// How far `pixel` lies from the nearest blend of `base` and `ink`, the
// largest difference of a channel: text drawn in `ink` on `base`, smoothed
// at its edges, keeps every pixel close to one of those blends.
int offTheBlend(const QColor& pixel, const QColor& base, const QColor& ink)
{
    // Both colours are taken relative to `base`, which turns the blends into a line from the
    // origin to `d`.
    const int d[3] = {ink.red() - base.red(), ink.green() - base.green(), ink.blue() - base.blue()};
    const int p[3] = {pixel.red() - base.red(), pixel.green() - base.green(), pixel.blue() - base.blue()};
    // Projects the pixel onto that line; the clamp measures a colour beyond either end from that
    // end. With base (0, 0, 0), ink (100, 0, 0) and pixel (50, 30, 0), `along` is 5000 / 10000 =
    // 0.5, the nearest blend is (50, 0, 0), and the result is 30, from the green channel.
    const double along = std::clamp(double(p[0] * d[0] + p[1] * d[1] + p[2] * d[2])
                                        / double(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]),
                                    0.0, 1.0);
    int off = 0;
    for (int channel = 0; channel < 3; ++channel)
        off = std::max(off, int(std::abs(p[channel] - along * d[channel])));
    return off;
}

// An 800 x 500 host, shown, with the overlay of a manager whose hides come
// when the test says so.
struct Stage {
    // The order of the members matters: each is built from those above it, and they are destroyed
    // in reverse, so the overlay goes before the host and the manager it refers to, and the
    // manager before the list its scheduler writes to.
    HeldHides hides;
    ToastManager manager{hides.scheduler()};
    QWidget host;
    ToastOverlay overlay{manager, &host};

    Stage()
    {
        host.resize(800, 500);
        // Does not wait for the window to come on screen; tests that send mouse events through the
        // window wait for that themselves.
        host.show();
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
        // The comparison is exact, and QColor keeps 16 bits a channel. A fraction of 0.14 is
        // stored as 9175, while the 8-bit value 36 nearest to it would be stored as 9252 and fail.
        QCOMPARE(ToastView::fillColor(type), fill);
        QCOMPARE(ToastView::borderColor(type), border);
    }

    void messageIsPlainText()
    {
        ToastView view;
        view.setToast(Toast{ToastType::Error, QStringLiteral("<img src=x> <b>Trip</b> & co"), std::nullopt, {}});
        auto* label = view.findChild<QLabel*>();
        QVERIFY(label);
        // QLabel's default format guesses from the text and would take this message for rich text,
        // so the view has to set plain text itself.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), QStringLiteral("<img src=x> <b>Trip</b> & co"));
    }

    void actionButtonNeedsTitleAndAction()
    {
        const QSize buttonSize(60, 20);
        ToastView view;
        // The title is there but the std::function is empty, which counts as no action: no room is
        // kept, even though a button size was passed.
        view.setToast(Toast{ToastType::Info, QStringLiteral("Moved"), QStringLiteral("Undo"), {}}, buttonSize);
        QVERIFY(!view.showsAction());
        QVERIFY(view.actionRect().isEmpty());
        const int withoutAction = view.heightForWidth(view.sizeHint().width());
        view.setToast(Toast{ToastType::Info, QStringLiteral("Moved"), QStringLiteral("Undo"), [] {}}, buttonSize);
        QVERIFY(view.showsAction());
        // With an action the bubble grows by a gap of 6 and the button's height, here 6 + 20 = 26
        // pixels.
        QCOMPARE(view.heightForWidth(view.sizeHint().width()), withoutAction + 6 + buttonSize.height());
        // No overlay sizes the view here, so it gets its size by hand before its rectangles are
        // read.
        view.resize(view.sizeHint());
        QCOMPARE(view.actionRect().size(), buttonSize);
        QVERIFY(view.bubbleRect().contains(view.actionRect()));
        // The other half of the rule: an action without a title gives no button either.
        view.setToast(Toast{ToastType::Info, QStringLiteral("Moved"), std::nullopt, [] {}}, buttonSize);
        QVERIFY(!view.showsAction());
        // Qt passes over a widget with this attribute, and its children too, when it looks for the
        // receiver of a click. A button that is to take clicks therefore cannot be a child of the
        // view.
        QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // The bubble takes no clicks of its own: a click anywhere on it reaches
    // what lies below. Its action button, when it has one, takes its own.
    void clicksReachWhatLiesBelowTheBubbleButItsButton_data()
    {
        QTest::addColumn<bool>("withAction");
        QTest::newRow("plain toast") << false;
        QTest::newRow("standing toast with its button") << true;
    }
    void clicksReachWhatLiesBelowTheBubbleButItsButton()
    {
        QFETCH(bool, withAction);
        Stage stage;
        auto* below = new QPushButton(QStringLiteral("Below"), &stage.host);
        below->setGeometry(stage.host.rect());
        // Made after the overlay, the button would otherwise lie on top of the bubble. It also
        // needs its own show(), as the host is visible already.
        below->lower();
        below->show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage.host));
        if (withAction)
            stage.manager.showUntilDismissed(QStringLiteral("The disk is full"), ToastType::Error, QStringLiteral("Dismiss"));
        else
            stage.manager.showError(QStringLiteral("The disk is full"), 4.0);
        const ToastView* view = stage.overlay.view();
        ToastActionButton* button = stage.overlay.actionButton();
        QVERIFY(view->isVisible());
        QCOMPARE(button->isVisible(), withAction);
        QCOMPARE(view->showsAction(), withAction);
        if (withAction) {
            QCOMPARE(button->text(), QStringLiteral("Dismiss"));
            QVERIFY(buttonFollowsBubble(stage.overlay));
        }

        QSignalSpy clicksBelow(below, &QPushButton::clicked);
        const QRect bubble = view->bubbleRect().translated(view->pos());
        // Near the top left corner, a little above the centre, and near both bottom corners: spots
        // on the bubble that miss the action button, as the loop checks for each.
        const QList<QPoint> onTheBubble{bubble.topLeft() + QPoint(3, 3), bubble.center() - QPoint(0, 8),
                                        QPoint(bubble.left() + 4, bubble.bottom() - 3),
                                        QPoint(bubble.right() - 4, bubble.bottom() - 3)};
        for (const QPoint& at : onTheBubble) {
            QVERIFY(!button->geometry().contains(at));
            QCOMPARE(stage.host.childAt(at), below);
            // Sent to the window rather than to a widget, so Qt itself picks the receiver. A click
            // sent straight to `below` would arrive whatever covered it.
            QTest::mouseClick(stage.host.windowHandle(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(clicksBelow.count(), onTheBubble.size());
        // The clicks that passed through have not dismissed the toast.
        QVERIFY(stage.manager.isShowing());

        if (withAction) {
            QCOMPARE(stage.host.childAt(button->geometry().center()), button);
            QTest::mouseClick(stage.host.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
            // Still the old count: the click on the action button did not go on to the widget
            // below as well.
            QCOMPARE(clicksBelow.count(), onTheBubble.size());
            QVERIFY(!stage.manager.isShowing());
            QVERIFY(!stage.manager.hasStandingToast());
            // No waiting is needed, because without animations the bubble is gone as soon as the
            // toast is dismissed.
            QVERIFY(!view->isVisible());
            QVERIFY(!button->isVisible());
        }
    }

    // The action is a link on the bubble: its title in the link colour on
    // the bubble's own fill, and nothing else, whether it rests, the
    // pointer comes over it, presses it, or focus is on it.
    void actionIsDrawnAsALinkInEveryState()
    {
        Stage stage;
        QVERIFY(QTest::qWaitForWindowExposed(&stage.host));
        stage.manager.showUntilDismissed(QStringLiteral("The disk is full"), ToastType::Error, QStringLiteral("Dismiss"));
        ToastActionButton* button = stage.overlay.actionButton();
        QVERIFY(button->isVisible());
        QVERIFY(buttonFollowsBubble(stage.overlay));
        QWindow* window = stage.host.windowHandle();
        const QPoint away(5, 5);
        const QPoint onIt = button->geometry().center();
        // The cursor may lie anywhere when the window opens, so it is moved off the button before
        // the picture the later states are compared with.
        QTest::mouseMove(window, away);
        QTRY_VERIFY(!button->underMouse());

        const QColor fill = ToastView::fillColor(ToastType::Error);
        const QColor link = pellor::Palette::linkColor();
        // Grabs the host, not the button, so the picture also holds the bubble's fill behind the
        // title.
        const QImage atRest = stage.host.grab(button->geometry()).toImage();
        int inLinkColour = 0;
        for (int y = 0; y < atRest.height(); ++y) {
            for (int x = 0; x < atRest.width(); ++x) {
                const QColor pixel = atRest.pixelColor(x, y);
                const int off = offTheBlend(pixel, fill, link);
                // A pixel may be up to 40 of 255 levels away from a mix of fill and link colour. A
                // frame or a background in a colour further off would fail here, with its position
                // and colour in the message.
                QVERIFY2(off <= 40, qPrintable(QStringLiteral("(%1, %2) is %3, not the link on the bubble")
                                                   .arg(x).arg(y).arg(pixel.name())));
                if (offTheBlend(pixel, link, link) <= 40)
                    ++inLinkColour;
            }
        }
        QVERIFY2(inLinkColour >= 10, qPrintable(QString::number(inLinkColour)));

        // Compares pixel for pixel. A failure inside the lambda returns from the lambda only, so
        // it is recorded while the steps after it still run.
        const auto looksAtRest = [&](const char* state) {
            const QImage now = stage.host.grab(button->geometry()).toImage();
            QVERIFY2(now == atRest, state);
        };
        QTest::mouseMove(window, onIt);
        QTRY_VERIFY(button->underMouse());
        looksAtRest("under the pointer");
        QTest::mousePress(window, Qt::LeftButton, {}, onIt);
        QVERIFY(button->isDown());
        looksAtRest("pressed");
        // Let go elsewhere: the action does not run.
        QTest::mouseMove(window, away);
        QTest::mouseRelease(window, Qt::LeftButton, {}, away);
        QVERIFY(!button->isDown());
        // Had the action run, the standing toast would be dismissed.
        QVERIFY(stage.manager.hasStandingToast());
        // A widget has focus only in the active window, so the host is activated before Tab is
        // sent.
        QApplication::setActiveWindow(&stage.host);
        QVERIFY(QTest::qWaitForWindowActive(&stage.host));
        QTest::keyClick(&stage.host, Qt::Key_Tab);
        QVERIFY(button->hasFocus());
        looksAtRest("with focus");
        QTest::mouseMove(window, onIt);
        QTRY_VERIFY(button->underMouse());
        looksAtRest("focused, under the pointer");
    }

    // A toast in place of the standing one leaves no button behind; once its
    // time is up the standing toast comes back with it.
    void actionButtonComesAndGoesWithItsToast()
    {
        Stage stage;
        stage.manager.showUntilDismissed(QStringLiteral("The disk is full"), ToastType::Error, QStringLiteral("Dismiss"));
        QVERIFY(stage.overlay.actionButton()->isVisible());
        // The timed toast covers the standing one without ending it; the manager keeps the
        // standing toast for later.
        stage.manager.showError(QStringLiteral("The change could not be saved"), 4.0);
        QVERIFY(stage.overlay.view()->isVisible());
        QVERIFY(!stage.overlay.actionButton()->isVisible());
        // The newest request is the hide of the error toast, so running it ends that toast alone.
        stage.hides.pending.last()();
        QCOMPARE(stage.overlay.view()->message(), QStringLiteral("The disk is full"));
        QVERIFY(stage.overlay.actionButton()->isVisible());
        QVERIFY(buttonFollowsBubble(stage.overlay));
        // Suppressing the overlay has to hide the button along with the bubble, and releasing it
        // has to put both back in matching places.
        stage.overlay.setSuppressed(true);
        QVERIFY(!stage.overlay.actionButton()->isVisible());
        stage.overlay.setSuppressed(false);
        QVERIFY(stage.overlay.actionButton()->isVisible());
        QVERIFY(buttonFollowsBubble(stage.overlay));
    }

    void overlayPlacesBubbleAtTheBottom_data()
    {
        QTest::addColumn<QSize>("host");
        QTest::addColumn<int>("bubbleWidth");
        // The message is the same in both rows, so only the host decides the width. In 900 pixels
        // a bubble of 378 leaves 261 on each side; in 300 pixels one of 252 leaves 24.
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
        // The view is larger than its bubble by the shadow, which is taken off before anything is
        // measured.
        const QRect bubble = geometry.marginsRemoved(ToastView::shadowMargins);
        QCOMPARE(bubble.width(), bubbleWidth);
        // QRect::bottom() is the last row inside the rectangle, so the space below starts one
        // further on. The same holds for right() in the next check.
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
        // Less than two line heights at the widest content means the message did not wrap.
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
        // Both are measured at the same width, so the longer text can be taller only by wrapping.
        QVERIFY(view.heightForWidth(width) > shortView.heightForWidth(width));
        // The size hint includes the shadow on both sides; without it the bubble is exactly as
        // wide as it may get.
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
        // The spy was made after the first toast appeared, so a count of 0 means the manager went
        // on showing throughout the replacement.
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
        // Suppression hides only the view. The manager keeps the toast and its pending hide, which
        // is why releasing the overlay in time brings the toast back.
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
        // y grows downwards, so a larger top means the bubble starts below its resting place.
        QVERIFY(overlay.view()->geometry().top() > resting.top());
        // The animation runs in real time here, so both its end and the later exit are polled for.
        QTRY_COMPARE(overlay.view()->geometry(), resting);
        hides.pending.last()();
        QTRY_VERIFY(!overlay.view()->isVisible());
        pellor::Animations::setEnabled(false);
    }

    // The action button fades and travels with the bubble, frame by frame.
    void actionButtonMovesWithTheBubble()
    {
        pellor::Animations::setEnabled(true);
        // Stepped by hand below, so bubble and button can be compared after each frame instead of
        // at whatever moment a timer allows.
        pellor::test::SteppedAnimationClock clock;
        Stage stage;
        QVERIFY(QTest::qWaitForWindowExposed(&stage.host));
        stage.manager.showUntilDismissed(QStringLiteral("The disk is full"), ToastType::Error, QStringLiteral("Dismiss"));
        const QRect resting = ToastOverlay::restingGeometry(*stage.overlay.view(), stage.host.size());
        // Before the first step the bubble stands the full travel below its resting place, with
        // the button already visible on it.
        QCOMPARE(stage.overlay.view()->geometry(), resting.translated(0, ToastOverlay::travel));
        QVERIFY(stage.overlay.actionButton()->isVisible());
        QVERIFY(buttonFollowsBubble(stage.overlay));
        int frames = 0;
        // The limit of 100 keeps an animation that never finishes from hanging the test; the
        // checks after the loop then fail instead.
        while (stage.overlay.presence() < 1.0 && ++frames < 100) {
            clock.step();
            QVERIFY(buttonFollowsBubble(stage.overlay));
        }
        QCOMPARE(stage.overlay.view()->geometry(), resting);
        // `frames` counts the steps taken, so more than 3 shows that there were frames in between
        // and not a single jump.
        QVERIFY(frames > 3);

        QTest::mouseClick(stage.overlay.actionButton(), Qt::LeftButton);
        // The manager is done with the toast at once, while the bubble and button are still on
        // their way out.
        QVERIFY(!stage.manager.isShowing());
        frames = 0;
        while (stage.overlay.view()->isVisible() && ++frames < 100) {
            QVERIFY(stage.overlay.actionButton()->isVisible());
            clock.step();
            // Also runs after the step that hides the bubble; the helper compares places and
            // opacities, not visibility.
            QVERIFY(buttonFollowsBubble(stage.overlay));
        }
        QVERIFY(!stage.overlay.view()->isVisible());
        QVERIFY(!stage.overlay.actionButton()->isVisible());
        pellor::Animations::setEnabled(false);
    }
};

QTEST_MAIN(ToastViewTest)
#include "ToastViewTest.moc"
