#include "MainWindowWorld.h"
#include "account/AccountButton.h"
#include "account/AccountDetailsView.h"
#include "account/SignOutCard.h"
#include "account/UserViewModel.h"
#include "model/UuidText.h"
#include "settings/AdvancedTabView.h"
#include "settings/BoardSettingsModel.h"
#include "settings/BoardSettingsWindow.h"
#include "settings/DangerConfirmationDialog.h"
#include "settings/GeneralTabView.h"
#include "settings/SettingsTabBar.h"
#include "settings/UsersTabView.h"
#include "sidebar/RailView.h"
#include "ui/ActionButton.h"
#include "ui/Animations.h"
#include "ui/IconButton.h"
#include "ui/KeyboardFocusRing.h"
#include "ui/TabStops.h"
#include "ui/WindowManager.h"
#include "workspace/MainContentView.h"
#include "workspace/WorkspaceHeaderView.h"

#include <QApplication>
#include <QFocusFrame>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>

using namespace pellor;
using namespace pellor::test;

// The first keys a window takes as it opens, before the user has moved the
// focus: none of them signs out, deletes, archives or hands anything over.
class FirstKeyWindowTest : public QObject {
    Q_OBJECT

    // Signed in, with two local boards, the main window active on the first.
    struct World : MainWindowWorld {
        Board notes;
        Board errands;

        // With `offlineChange`, a cloud board also holds a change made here
        // that the service cannot be reached to take: "Log Out" asks first.
        explicit World(bool offlineChange = false)
            : MainWindowWorld(true)
        {
            world.account.scriptProfile(AccountFixture::profile());
            world.account.service.script("POST", QStringLiteral("/auth/logout"), ScriptedResponse::empty(200));
            notes = store(QStringLiteral("Notes"), false);
            errands = store(QStringLiteral("Errands"), false);
            if (offlineChange) {
                const Board shared = store(QStringLiteral("Shared"), true);
                storeItem(shared, QStringLiteral("added offline"), ItemStatus::todo);
                service().script("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(shared.id)),
                                 ScriptedResponse::dropped());
            }
            showActiveOn(notes);
        }

        FakeService& service() { return world.account.service; }
        AuthState& auth() { return app->auth(); }

        void click(QWidget* widget, QPoint at = {})
        {
            QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                              widget->mapTo(widget->window(), at.isNull() ? widget->rect().center() : at));
        }

        // The auxiliary window `id`, once it has opened and is active.
        QWidget* opened(WindowID id)
        {
            QWidget* shown = nullptr;
            if (!QTest::qWaitFor([&] { return (shown = windows.window(windowIdText(id))) != nullptr; })
                || !QTest::qWaitForWindowActive(shown))
                return nullptr;
            return shown;
        }

        // The account window, opened by a click on the rail's account
        // button, with the profile's sections in place of the placeholder.
        AccountDetailsView* openAccount()
        {
            auto* button = qobject_cast<AccountButton*>(window->content()->rail()->accountWidget());
            if (!button || !QTest::qWaitFor([button] { return button->avatarButton()->isVisible(); }))
                return nullptr;
            click(button->avatarButton());
            auto* account = qobject_cast<AccountDetailsView*>(opened(WindowID::AccountDetails));
            if (!account
                || !QTest::qWaitFor([&] { return account->plansCard() && !app->userViewModel().isLoadingProfile(); }))
                return nullptr;
            return account;
        }

        // A click on `widget` where it shows in its window's scrolling
        // column, wheeled into view first; false if it never shows.
        [[nodiscard]] bool clickInColumn(QWidget* widget)
        {
            QWidget* top = widget->window();
            QWidget* viewport = top->findChild<QScrollArea*>()->viewport();
            const auto shown = [&] { return top->childAt(widget->mapTo(top, widget->rect().center())) == widget; };
            const QPoint pointer(viewport->width() / 2, viewport->height() / 2);
            for (int step = 0; step < 20 && !shown(); ++step) {
                QTest::mouseMove(top->windowHandle(), viewport->mapTo(top, pointer));
                QWheelEvent wheel(pointer, viewport->mapToGlobal(pointer), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(viewport, &wheel);
            }
            if (!shown())
                return false;
            click(widget);
            return true;
        }

        // The board settings window, opened by a click on the header's gear.
        BoardSettingsWindow* openSettings()
        {
            click(window->content()->workspace()->header()->settingsButton());
            return qobject_cast<BoardSettingsWindow*>(opened(WindowID::BoardSettings));
        }
    };

    // The sign-out question, while it is open.
    static QMessageBox* signOutQuestion()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    // Keys as a user types them, to the window's focus.
    static void type(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window->windowHandle(), key, modifiers, 20);
    }

    // The focus is on `widget` and shows its ring: the ring's frame stands
    // round it.
    static bool ringed(QWidget* widget)
    {
        if (!KeyboardFocusRing::showsFocusOf(widget))
            return false;
        if (widget->property(KeyboardFocusRing::ownRingProperty).toBool())
            return true;
        const QList<QWidget*> all = QApplication::allWidgets();
        return std::any_of(all.begin(), all.end(), [widget](QWidget* candidate) {
            auto* frame = qobject_cast<QFocusFrame*>(candidate);
            return frame && frame->isVisible() && frame->widget() == widget;
        });
    }

    // Whether the user reads `next` after `previous`: below it, or beside
    // it on its right.
    static bool readAfter(const QWidget* previous, const QWidget* next)
    {
        const QRect a(previous->mapTo(previous->window(), QPoint(0, 0)), previous->size());
        const QRect b(next->mapTo(next->window(), QPoint(0, 0)), next->size());
        const bool sameRow = b.top() < a.bottom() && a.top() < b.bottom();
        return b.top() > a.bottom() || (sameRow && b.left() > a.right());
    }

private slots:
    void initTestCase() { Animations::setEnabled(false); }

    // Opened by a click on the rail's account button, the account window
    // takes a first Space or Return without signing out: the focus rests
    // on its column, where Space pages. Tab then goes to the first control
    // with its ring, and on round the controls in the order they are read,
    // "Log Out" and its help last; a profile that arrives meanwhile leaves
    // the focus on the control the user chose.
    void accountWindowsFirstKeySignsNobodyOut()
    {
        World world;
        QSignalSpy signedInChanges(&world.auth(), &AuthState::isLoggedInChanged);
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
            QPointer<AccountDetailsView> account = world.openAccount();
            QVERIFY(account);
            type(account, key);
            QVERIFY(!account->model().isSigningOut());
            QVERIFY(world.auth().isLoggedIn());
            QVERIFY(account->isVisible());
            account->close();
            QTRY_VERIFY(!account);
        }

        QPointer<AccountDetailsView> account = world.openAccount();
        QVERIFY(account);
        // Space pages the column at its least height.
        account->resize(account->width(), account->minimumHeight());
        QScrollBar* scroll = account->findChild<QScrollArea*>()->verticalScrollBar();
        QTRY_VERIFY(scroll->maximum() > 0);
        type(account, Qt::Key_Space);
        QCOMPARE(scroll->value(), std::min(scroll->pageStep(), scroll->maximum()));
        type(account, Qt::Key_Space, Qt::ShiftModifier);
        QCOMPARE(scroll->value(), 0);

        QList<QWidget*> walk;
        for (int step = 0; step < 20; ++step) {
            type(account, Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(account->isAncestorOf(focus));
            QVERIFY2(ringed(focus), focus->metaObject()->className());
            if (walk.contains(focus))
                break;
            walk.append(focus);
        }
        QCOMPARE(QApplication::focusWidget(), walk.first());
        QList<QWidget*> stops;
        for (QWidget* widget : account->findChildren<QWidget*>()) {
            if (TabStops::isStop(widget))
                stops.append(widget);
        }
        QCOMPARE(walk.size(), stops.size());
        for (qsizetype at = 1; at < walk.size(); ++at)
            QVERIFY2(readAfter(walk.at(at - 1), walk.at(at)), qPrintable(QString::number(at)));
        QVERIFY(walk.size() > 2);
        QCOMPARE(walk.at(walk.size() - 2), account->signOutCard()->logOutButton());
        QCOMPARE(walk.last(), account->signOutCard()->helpButton());

        // The profile arrives again and the column is made anew: the focus
        // stays on the first control, not on "Log Out" after it.
        const QString first = static_cast<QAbstractButton*>(walk.first())->text();
        QVERIFY(!first.isEmpty());
        QCoro::waitFor(world.app->userViewModel().loadProfile(world.auth(), true));
        auto* focus = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        QVERIFY(focus && account->isAncestorOf(focus));
        QCOMPARE(focus->text(), first);
        QVERIFY(ringed(focus));
        QVERIFY(focus != account->signOutCard()->logOutButton());

        QVERIFY(world.auth().isLoggedIn());
        QVERIFY(signedInChanges.isEmpty());
        QCOMPARE(world.service().count("POST", QStringLiteral("/auth/logout")), 0);
        QVERIFY(world.world.account.keychain.read(TokenStore::refreshTokenAccount()).has_value());
    }

    // A question opened by a click has Cancel under the keys with no ring
    // round it, as after any click; the first key that moves the focus
    // brings the ring on. Escape leaves everything as it was.
    void aQuestionOpenedByAClickShowsNoRing_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("the sign-out question, by a click on Log Out") << true;
        QTest::newRow("the Archive confirmation, by a click on Archive") << false;
    }
    void aQuestionOpenedByAClickShowsNoRing()
    {
        QFETCH(bool, signOut);
        World world(true);
        QWidget* keys = nullptr;
        QAbstractButton* cancel = nullptr;
        QPointer<QWidget> opened;
        QPointer<QWidget> asked;
        if (signOut) {
            AccountDetailsView* account = world.openAccount();
            QVERIFY(account);
            opened = account;
            QVERIFY(world.clickInColumn(account->signOutCard()->logOutButton()));
            QMessageBox* question = nullptr;
            QTRY_VERIFY((question = signOutQuestion()));
            QVERIFY(QTest::qWaitForWindowActive(question));
            keys = question;
            cancel = question->button(QMessageBox::Cancel);
            QCOMPARE(static_cast<QAbstractButton*>(question->defaultButton()), cancel);
            asked = question;
        } else {
            BoardSettingsWindow* settings = world.openSettings();
            QVERIFY(settings);
            opened = settings;
            SettingsTabBar* bar = settings->tabBar();
            world.click(bar, bar->tabRect(BoardSettingsTab::advanced).center());
            QCOMPARE(settings->shownTab(), settings->advancedTab());
            world.click(settings->advancedTab()->archiveButton());
            DangerConfirmationDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = settings->findChild<DangerConfirmationDialog*>()) && dialog->isVisible());
            keys = settings;
            cancel = dialog->cancelButton();
            asked = dialog;
        }
        QTRY_COMPARE(QApplication::focusWidget(), cancel);
        QVERIFY(!ringed(cancel));
        QVERIFY(!KeyboardFocusRing::isKeyboardDriven());

        type(keys, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        QVERIFY(next != cancel);
        QVERIFY(ringed(next));
        type(keys, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), cancel);
        QVERIFY(ringed(cancel));

        type(keys, Qt::Key_Escape);
        QTRY_VERIFY(!asked || !asked->isVisible());
        QVERIFY(opened && opened->isVisible());
        QVERIFY(world.auth().isLoggedIn());
        QCOMPARE(world.service().count("POST", QStringLiteral("/auth/logout")), 0);
        QVERIFY(world.app->boardViewModel().board(world.notes.id)->isActive);
    }

    // The board settings window keeps the focus on its tab bar as it opens
    // and as its pages change under a focused control, by a click on a tab
    // or by keys: the page that comes never has its Archive or Delete under
    // the keys, so Space and then Return archive nothing.
    void settingsPagesTakeNoFirstKeyThatArchives_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ringOnTheBar");
        QTest::newRow("opened by the gear") << "open" << false;
        QTest::newRow("Advanced by a click from a control in General") << "click" << false;
        QTest::newRow("Advanced by Ctrl+Shift+Tab from a control in General") << "keys" << true;
        QTest::newRow("Advanced by Ctrl+Tab twice, through Users") << "keys twice" << true;
        // The bar holds the focus already, with no ring: keys that switch
        // pages bring the ring on.
        QTest::newRow("Advanced by Ctrl+Tab twice from the bar as it opens") << "keys on the bar" << true;
        QTest::newRow("Advanced by Ctrl+PgDn after a click on Users") << "click, then Ctrl+PgDn" << true;
        QTest::newRow("Advanced by Ctrl+PgUp twice after a click on Users") << "click, then Ctrl+PgUp" << true;
        QTest::newRow("Advanced by Right after a click on Users") << "click, then Right" << true;
    }
    void settingsPagesTakeNoFirstKeyThatArchives()
    {
        QFETCH(QString, how);
        QFETCH(bool, ringOnTheBar);
        World world;
        QPointer<BoardSettingsWindow> settings = world.openSettings();
        QVERIFY(settings);
        QCOMPARE(QApplication::focusWidget(), settings->tabBar());
        SettingsTabBar* bar = settings->tabBar();
        if (how == QLatin1String("keys on the bar")) {
            QVERIFY(!ringed(bar));
            type(settings, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(settings->shownTab(), settings->usersTab());
            QVERIFY(ringed(bar));
            type(settings, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(settings->shownTab(), settings->advancedTab());
        } else if (how.startsWith(QLatin1String("click, then"))) {
            // The user is at the pencil in General, then clicks a tab: the
            // bar takes the focus, with no ring.
            type(settings, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), settings->generalTab()->renameButton());
            world.click(bar, bar->tabRect(BoardSettingsTab::users).center());
            QCOMPARE(settings->shownTab(), settings->usersTab());
            QCOMPARE(QApplication::focusWidget(), bar);
            QVERIFY(!ringed(bar));
            if (how.endsWith(QLatin1String("Right"))) {
                type(settings, Qt::Key_Right);
            } else if (how.endsWith(QLatin1String("PgDn"))) {
                type(settings, Qt::Key_PageDown, Qt::ControlModifier);
            } else {
                type(settings, Qt::Key_PageUp, Qt::ControlModifier);
                QCOMPARE(settings->shownTab(), settings->generalTab());
                QVERIFY(ringed(bar));
                type(settings, Qt::Key_PageUp, Qt::ControlModifier);
            }
            QCOMPARE(settings->shownTab(), settings->advancedTab());
        } else if (how != QLatin1String("open")) {
            // The user is at the pencil in General.
            type(settings, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), settings->generalTab()->renameButton());
            if (how == QLatin1String("click")) {
                world.click(bar, bar->tabRect(BoardSettingsTab::advanced).center());
            } else if (how == QLatin1String("keys")) {
                type(settings, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
            } else {
                type(settings, Qt::Key_Tab, Qt::ControlModifier);
                type(settings, Qt::Key_Tab, Qt::ControlModifier);
            }
            QCOMPARE(settings->shownTab(), settings->advancedTab());
            QVERIFY(settings->advancedTab()->archiveButton()->isVisible());
        }
        QCOMPARE(QApplication::focusWidget(), settings->tabBar());
        QCOMPARE(ringed(settings->tabBar()), ringOnTheBar);

        BoardViewModel& boards = world.app->boardViewModel();
        type(settings, Qt::Key_Space);
        QVERIFY(settings && !settings->findChild<DangerConfirmationDialog*>());
        type(settings, Qt::Key_Return);
        QVERIFY(boards.board(world.notes.id)->isActive);
        QVERIFY(settings && settings->isVisible());
        QVERIFY(!settings->findChild<DangerConfirmationDialog*>());
        QVERIFY(boards.board(world.notes.id).has_value());
        QVERIFY(boards.board(world.notes.id)->isActive);
        QCOMPARE(boards.boards().size(), 2);

        // Tab goes on into the page, with its ring.
        type(settings, Qt::Key_Tab);
        QVERIFY(settings->shownTab()->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(ringed(QApplication::focusWidget()));
        settings->close();
        QTRY_VERIFY(!settings);
    }
};

QTEST_MAIN(FirstKeyWindowTest)
#include "FirstKeyWindowTest.moc"
