// The confirmation sheets of the settings window as the user meets them:
// opened by a click or a key in the window, moving in and out, keys kept
// inside the sheet; and the usage figures, which must show whole.

#include "SettingsWorld.h"

#include "account/AuthState.h"
#include "model/User.h"
#include "persistence/InMemoryTokenStore.h"
#include "settings/AdvancedTabView.h"
#include "settings/BoardSettingsWindow.h"
#include "settings/DangerConfirmationDialog.h"
#include "settings/EntitlementsCard.h"
#include "settings/SettingsTabBar.h"
#include "ui/ActionButton.h"
#include "ui/Animations.h"
#include "ui/AppStyle.h"
#include "ui/SheetOverlay.h"

#include <QApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStyleFactory>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

namespace {

struct WindowWorld : SettingsWorld {
    InMemoryTokenStore keychain;
    std::unique_ptr<AuthState> auth;
    std::unique_ptr<BoardSettingsWindow> window;

    WindowWorld()
    {
        auth = std::make_unique<AuthState>(
            AuthState::Services{harness->network.get(), &keychain, nullptr, &harness->toasts, UrlOpener()});
        User user;
        user.id = alice;
        user.email = QStringLiteral("alice@example.com");
        auth->setCurrentUser(user);
    }

    // The settings window of the local board on its Advanced tab, active.
    AdvancedTabView* openAdvanced()
    {
        select(localId);
        window = std::make_unique<BoardSettingsWindow>(vm(), *auth, context(), BoardSettingsTab::advanced);
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the settings window did not become active");
        return window->advancedTab();
    }

    SheetOverlay* sheet() const { return window->findChild<SheetOverlay*>(); }

    // A click where the user clicks: at `widget`'s centre, through the window.
    void click(QWidget* widget) const
    {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          widget->mapTo(window.get(), widget->rect().center()));
    }
};

// What one frame of the sheet shows, read from its pixels: the sheet is
// grabbed on a clear ground, so the dimmed content reads as the dim's own
// opacity and the card as its opacity over the dim.
struct SheetFrame {
    int cardWidth = 0; // across the card's middle row
    qreal cardAlpha = 0; // in the card, between its edge and its text
    qreal dimAlpha = 0; // beside the card
};

SheetFrame frameOf(SheetOverlay* sheet)
{
    QImage image(sheet->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    sheet->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect card = sheet->content()->geometry();
    const int row = card.top() + 12;
    SheetFrame frame;
    frame.dimAlpha = qAlpha(image.pixel(4, row)) / 255.0;
    for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, row)) / 255.0 > frame.dimAlpha + 0.1)
            ++frame.cardWidth;
    frame.cardAlpha = qAlpha(image.pixel(card.center().x(), row)) / 255.0;
    return frame;
}

// The animation moving the sheet now, stopped at `ms` into it.
void holdAt(SheetOverlay* sheet, int ms)
{
    const QList<QPropertyAnimation*> running = sheet->findChildren<QPropertyAnimation*>();
    QVERIFY(!running.isEmpty());
    QPropertyAnimation* animation = running.last();
    QCOMPARE(animation->duration(), SheetOverlay::motion().durationMs);
    animation->pause();
    animation->setCurrentTime(ms);
}

void resume(SheetOverlay* sheet)
{
    for (QPropertyAnimation* animation : sheet->findChildren<QPropertyAnimation*>())
        animation->resume();
}

// The frame matches the sheet's presence: the card scaled from 0.96, faded
// by its presence over a dim that comes and goes with it.
void checkFrame(SheetOverlay* sheet, qreal presence, const char* when)
{
    QVERIFY2(qAbs(sheet->presence() - presence) < 0.02, when);
    const qreal scale = 0.96 + 0.04 * presence;
    QVERIFY2(qAbs(sheet->contentScale() - scale) < 0.001, when);
    const SheetFrame frame = frameOf(sheet);
    const int fullWidth = sheet->content()->width();
    const qreal dim = SheetOverlay::dimOpacity * presence;
    QVERIFY2(qAbs(frame.dimAlpha - dim) < 0.02, qPrintable(QStringLiteral("%1: dim %2").arg(when).arg(frame.dimAlpha)));
    if (presence < 0.05) {
        QVERIFY2(frame.cardWidth == 0, when);
        return;
    }
    QVERIFY2(qAbs(frame.cardWidth - fullWidth * scale) <= 3,
             qPrintable(QStringLiteral("%1: card %2 px of %3 at scale %4").arg(when).arg(frame.cardWidth).arg(fullWidth).arg(scale)));
    const qreal alpha = presence + (1 - presence) * dim;
    QVERIFY2(qAbs(frame.cardAlpha - alpha) < 0.03,
             qPrintable(QStringLiteral("%1: card alpha %2, not %3").arg(when).arg(frame.cardAlpha).arg(alpha)));
}

// Holds the sheet's motion at `ms` (none: as it stands) and checks the frame.
bool frameAt(SheetOverlay* sheet, int ms, qreal presence, const char* when)
{
    if (ms >= 0)
        holdAt(sheet, ms);
    if (!QTest::currentTestFailed())
        checkFrame(sheet, presence, when);
    return !QTest::currentTestFailed();
}

} // namespace

class ConfirmationSheetTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(new AppStyle(fusion));
    }
    // Only the motion test moves.
    void init() { Animations::setEnabled(false); }
    void cleanupTestCase() { Animations::setEnabled(false); }

    // A click on Archive brings the sheet in over 0.2 s: scaled from 0.96
    // and faded in, over content that dims with it; Escape takes it out the
    // same way, drawn by the window itself frame by frame.
    void sheetScalesAndFadesInAndOut()
    {
        Animations::setEnabled(true);
        WindowWorld world;
        AdvancedTabView* advanced = world.openAdvanced();
        world.click(advanced->archiveButton());
        QPointer<SheetOverlay> sheet = world.sheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->content(), advanced->archiveDialog());

        QVERIFY(frameAt(sheet, 0, 0.0, "in, start"));
        QVERIFY(frameAt(sheet, 100, 0.5, "in, middle"));
        resume(sheet);
        QTRY_COMPARE(sheet->presence(), 1.0);
        QVERIFY(frameAt(sheet, -1, 1.0, "in, end"));
        QVERIFY(!sheet->content()->graphicsEffect()); // at rest it draws directly

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(frameAt(sheet, 0, 1.0, "out, start"));
        QVERIFY(frameAt(sheet, 100, 0.5, "out, middle"));
        QVERIFY(frameAt(sheet, 180, 0.02, "out, nearly gone"));
        resume(sheet);
        QTRY_VERIFY(!sheet);
        QVERIFY(world.vm().board(world.localId)->isActive);
        QVERIFY(world.window->isVisible());
    }

    // The sheet keeps the keys of a dialog: Cancel has focus, Tab goes round
    // the sheet's two buttons and never into the dimmed content, Return
    // confirms, Space presses the focused button, Escape cancels, and focus goes back where
    // it was. The window's clicks and shortcuts wait while the sheet is up.
    void sheetKeepsTheKeysOfADialog()
    {
        WindowWorld world;
        AdvancedTabView* advanced = world.openAdvanced();
        // From the tab bar, Tab reaches Archive; Return presses it.
        world.window->tabBar()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(world.window->tabBar(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), advanced->archiveButton());
        QTest::keyClick(advanced->archiveButton(), Qt::Key_Return);
        DangerConfirmationDialog* dialog = advanced->archiveDialog();
        QVERIFY(dialog);
        QCOMPARE(QApplication::focusWidget(), dialog->cancelButton());

        const QList<QWidget*> expected{dialog->primaryButton(), dialog->cancelButton(), dialog->primaryButton()};
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), dialog->cancelButton());
        // Tab switching and a click on Delete behind the sheet do nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(world.window->model().shownTab(), BoardSettingsTab::advanced);
        world.click(advanced->deleteButton());
        QVERIFY(!advanced->deleteDialog());

        // Space on the focused Cancel cancels; focus is back on Archive.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(!world.sheet());
        QVERIFY(world.vm().board(world.localId)->isActive);
        QCOMPARE(QApplication::focusWidget(), advanced->archiveButton());

        // Escape cancels too.
        QTest::keyClick(advanced->archiveButton(), Qt::Key_Return);
        QVERIFY(world.sheet());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!world.sheet());
        QVERIFY(world.window->isVisible());
        QCOMPARE(QApplication::focusWidget(), advanced->archiveButton());

        // Return confirms even with Cancel focused: it archives and closes the window.
        QTest::keyClick(advanced->archiveButton(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), advanced->archiveDialog()->cancelButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!world.window->isVisible());
        QTRY_VERIFY(!world.vm().board(world.localId)->isActive);
    }

    // Every usage text shows whole in its slot, however long its figures,
    // and the two rows' slots line up.
    void usageFiguresShowWhole_data()
    {
        QTest::addColumn<BoardEntitlements>("entitlements");
        QTest::newRow("44 of 1000") << BoardEntitlements{{1000, 44, 956}, {5, 3, 2}};
        QTest::newRow("long figures") << BoardEntitlements{{100000, 12345, 87655}, {1000, 999, 1}};
        QTest::newRow("no limits") << BoardEntitlements{{0, 1, 0}, {0, 20, 0}};
    }
    void usageFiguresShowWhole()
    {
        QFETCH(BoardEntitlements, entitlements);
        QWidget tab;
        auto* card = new EntitlementsCard(&tab);
        card->setState(entitlements, false);
        card->resize(BoardSettingsWindow::defaultSize.width() - 32, card->sizeHint().height());
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        QList<QLabel*> usage;
        for (QLabel* label : card->findChildren<QLabel*>())
            if (label->text().endsWith(QStringLiteral(" in use")))
                usage.append(label);
        QCOMPARE(usage.size(), 2);
        for (const QLabel* label : usage) {
            QVERIFY2(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->text()));
            QVERIFY(card->rect().contains(label->geometry().translated(label->parentWidget()->mapTo(card, QPoint()))));
        }
        QCOMPARE(usage.first()->width(), usage.last()->width());
    }
};

QTEST_MAIN(ConfirmationSheetTest)
#include "ConfirmationSheetTest.moc"
