/*
 * Drives the board settings window, its tabs, its dialogs and the new-board and join sheets as
 * live widgets, and checks them through label texts, signals, keyboard focus, model state and
 * recorded callbacks. Tests of the whole window first select a board in a fresh WindowWorld and
 * then open the window on it; smaller widgets and sheets are built directly, with lambdas standing
 * in for their callers. Plain checks are used where the widget must react at once, while the QTRY
 * forms run the event loop for loads, saves and closes that finish later. The tests share no
 * fields, but the animation switch, the application style and the clipboard are process-wide and
 * carry over from one test to the next.
 */
#include "SettingsWorld.h"

#include "account/AuthState.h"
#include "model/User.h"
#include "persistence/InMemoryTokenStore.h"
#include "settings/AdvancedTabView.h"
#include "settings/BoardSettingsWindow.h"
#include "settings/DangerConfirmationDialog.h"
#include "settings/EmojiSelectionButton.h"
#include "settings/EntitlementsCard.h"
#include "settings/GeneralTabView.h"
#include "settings/JoinBoardDialog.h"
#include "settings/MemberRow.h"
#include "settings/NewBoardDialog.h"
#include "settings/RemoteInfoView.h"
#include "settings/SettingsTabBar.h"
#include "settings/StorageOptionCard.h"
#include "settings/UsersTabView.h"
#include "ui/ActionButton.h"
#include "ui/AppStyle.h"
#include "text/EmojiPickerView.h"
#include "ui/Animations.h"
#include "ui/IconButton.h"
#include "ui/Palette.h"
#include "ui/Spinner.h"

#include <qcoro/qcorosignal.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

using namespace pellor;
using namespace pellor::test;

// The settings window, its dialogs and the new-board and join sheets, offscreen.
class BoardSettingsViewsTest : public QObject {
    Q_OBJECT

private:
    // Adds a signed-in account to the settings world. The keychain is declared before auth because
    // auth is given a pointer to it: members are destroyed in reverse order, so auth goes first.
    struct WindowWorld : SettingsWorld {
        InMemoryTokenStore keychain;
        std::unique_ptr<AuthState> auth;

        WindowWorld()
        {
            // The base class is fully constructed by now, so harness can be used here. The
            // pointers handed over belong to the base or to this struct, and both outlive auth.
            auth = std::make_unique<AuthState>(AuthState::Services{harness->network.get(), &keychain, nullptr,
                                                                   &harness->toasts, UrlOpener()});
            // The id is the world's alice, who owns the cloud board, so window tests start as its
            // owner. Tests that need a stranger set the current user to nullopt.
            User user;
            user.id = alice;
            user.email = QStringLiteral("alice@example.com");
            auth->setCurrentUser(user);
        }

        // Select a board before calling this. The window is handed this world's view model and
        // account, so it must be destroyed before the world; declaring it after the world in the
        // test gives that order.
        std::unique_ptr<BoardSettingsWindow> open(BoardSettingsTab tab = BoardSettingsTab::general)
        {
            auto window = std::make_unique<BoardSettingsWindow>(vm(), *auth, context(), tab);
            window->show();
            return window;
        }
    };

    // Collects the non-empty texts of the labels at any depth below the widget. Visibility is
    // asked relative to the widget, so the result does not depend on whether the widget's own
    // window or parents are showing, yet labels hidden inside it are left out.
    static QStringList labelTexts(const QWidget* widget)
    {
        QStringList texts;
        for (const QLabel* label : widget->findChildren<QLabel*>())
            if (label->isVisibleTo(widget) && !label->text().isEmpty())
                texts.append(label->text());
        return texts;
    }

private slots:
    // These views are checked at rest; motion has tests of its own.
    void initTestCase() { pellor::Animations::setEnabled(false); }

    // The board is switched while the window is open: the users tab must trade its local-board
    // message for the invite section without being reopened.
    void windowOpensOnItsTabAndFollowsTheSelection()
    {
        WindowWorld world;
        world.select(world.localId);
        auto window = world.open(BoardSettingsTab::users);
        QCOMPARE(window->windowTitle(), QStringLiteral("Board Settings"));
        QCOMPARE(window->shownTab(), window->usersTab());
        QVERIFY(labelTexts(window->usersTab()).contains(QStringLiteral("User management is only available for cloud boards.")));

        world.select(world.cloudId);
        // Selecting a cloud board starts a load of its details. The wait runs the event loop until
        // that ends, since the rows and the owner's controls depend on the result.
        QTRY_VERIFY_WITH_TIMEOUT(!window->model().isRefreshingBoardDetails(), 20000);
        QTRY_VERIFY(labelTexts(window->usersTab()).contains(QStringLiteral("Invite Members")));
        // Alice is the only member here; tests that need a second one call addBobToTeam first.
        QCOMPARE(window->usersTab()->rows().size(), 1);
        QVERIFY(window->usersTab()->rows().first()->options().isCurrentUser);
        QVERIFY(window->usersTab()->refreshButton());
    }

    // Walks the same open window from an owned local board to a cloud board seen signed out. The
    // checks after each selection do not wait, so the tab has to update within the call to select.
    void generalTabFollowsOwnershipAndStorage()
    {
        WindowWorld world;
        world.select(world.localId);
        auto window = world.open();
        GeneralTabView* general = window->generalTab();
        QVERIFY(general->renameButton()->isVisibleTo(general));
        QVERIFY(!general->usageCard()->isVisibleTo(general)); // a local board has no usage card
        QCOMPARE(general->storageBadge()->storageText(), QStringLiteral("On My Mac"));
        QCOMPARE(general->ownerLabel()->text(), QStringLiteral("n/a"));

        general->renameButton()->click();
        QVERIFY(general->showsEditor());
        // Save starts out disabled when the editor opens and becomes available after the edit
        // below.
        QVERIFY(!general->saveButton()->isEnabled());
        // A leading emoji typed into the name is split off: the party emoji, two spaces and "Plan"
        // leave "Plan" in the field and the emoji on the button. Saving joins them again with a
        // single space, whatever was typed between them.
        general->nameField()->setText(QStringLiteral("\U0001F389  Plan"));
        QCOMPARE(general->nameField()->text(), QStringLiteral("Plan"));
        QCOMPARE(general->emojiButton()->emoji(), std::optional<QString>(QStringLiteral("\U0001F389")));
        QVERIFY(general->saveButton()->isEnabled());
        general->saveButton()->click();
        QVERIFY(!general->showsEditor());
        QCOMPARE(world.vm().selectedBoard().name, QStringLiteral("\U0001F389 Plan"));

        // Signed out, a cloud board is nobody's: no rename button, usage shown.
        world.auth->setCurrentUser(std::nullopt);
        world.select(world.cloudId);
        QVERIFY(!general->renameButton()->isVisibleTo(general));
        QVERIFY(general->usageCard()->isVisibleTo(general));
        QCOMPARE(general->storageBadge()->storageText(), QStringLiteral("In Cloud"));
        // A user who does not own the board is refused the Advanced tab: the press shows the owner
        // notice and the page stays on General.
        window->tabBar()->tabPressed(BoardSettingsTab::advanced);
        QVERIFY(window->ownerNotice()->isVisibleTo(window.get()));
        QCOMPARE(window->shownTab(), general);
    }

    // Separates being archived from not being the owner: alice still owns the board, so the
    // controls missing here are missing because of the archive state.
    void archivedCloudBoardIsReadOnlyForItsOwner()
    {
        WindowWorld world;
        // waitFor runs a nested event loop until the task is done, so the board is already
        // archived when it is selected and the window opens.
        QCoro::waitFor(world.vm().archiveBoard(*world.vm().board(world.cloudId), world.context()));
        world.select(world.cloudId);
        auto window = world.open(BoardSettingsTab::users);
        QTRY_VERIFY_WITH_TIMEOUT(!window->model().isRefreshingBoardDetails(), 20000);
        // Without this check, the missing buttons below could just as well mean that ownership had
        // not been established.
        QVERIFY(window->model().currentUserIsOwner());
        QTRY_VERIFY(labelTexts(window->usersTab()).contains(QStringLiteral("Invites unavailable")));
        // The accessor returns null when there is no such button, so this tests for its absence
        // rather than for a disabled state. The model is then called directly, to show that the
        // refusal does not rest on the button being gone.
        QVERIFY(!window->usersTab()->generateButton());
        QCoro::waitFor(window->model().generateInvitationCode()); // refused on an archived board
        QVERIFY(!window->model().invitationCode());

        GeneralTabView* general = window->generalTab();
        QVERIFY(general->archivedMarker()->isVisibleTo(general));
        QVERIFY(!general->renameButton()->isVisibleTo(general));

        window->tabBar()->tabPressed(BoardSettingsTab::advanced);
        AdvancedTabView* advanced = window->advancedTab();
        QCOMPARE(advanced->archiveTitle()->text(), QStringLiteral("Board Archived"));
        QVERIFY(!advanced->archiveButton()->isVisibleTo(advanced));

        // Unarchive, pressed as a user does, brings the board back; the window stays.
        QVERIFY(advanced->unarchiveButton()->isVisibleTo(advanced));
        // A simulated press and release goes through the widget's mouse handling, unlike click(),
        // so a button that is covered or ignores the mouse events would be noticed in more cases.
        QTest::mouseClick(advanced->unarchiveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(world.vm().board(world.cloudId)->isActive, 10000);
        // The view model alone could be ahead of the server, so the service's own record is
        // checked too. The title is then awaited separately, as the page may catch up later than
        // the board.
        QCOMPARE(world.service.boardActive(world.cloudId), std::optional<bool>(true));
        QTRY_COMPARE(advanced->archiveTitle()->text(), QStringLiteral("Archive Board"));
        QVERIFY(advanced->archiveButton()->isVisibleTo(advanced));
        QVERIFY(!advanced->unarchiveButton()->isVisibleTo(advanced));
        QVERIFY(window->isVisible());
    }

    // Every tab is reached from the keyboard: Tab lands on the tab bar, whose
    // arrows press the neighbouring tab; Ctrl+Tab, Ctrl+Shift+Tab and
    // Ctrl+PgDown/PgUp switch tabs from anywhere in the window, passing over
    // a tab the user may not open.
    void keysSwitchTabs_data()
    {
        // Tabs, keys and modifiers travel as plain ints, and the test casts them back. The
        // "focusOn" column is "bar" or "rename", the latter being the pencil button on the General
        // page.
        QTest::addColumn<bool>("owner");
        QTest::addColumn<int>("startTab");
        QTest::addColumn<QString>("focusOn");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("expectedTab");
        const int general = int(BoardSettingsTab::general);
        const int users = int(BoardSettingsTab::users);
        const int advanced = int(BoardSettingsTab::advanced);
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("Right on the bar") << true << general << "bar" << int(Qt::Key_Right) << 0 << users;
        QTest::newRow("Left on the bar") << true << advanced << "bar" << int(Qt::Key_Left) << 0 << users;
        // Arrows and Ctrl shortcuts differ at the ends: Left on the first tab stays there, while
        // Ctrl+Tab on the last tab goes round to the first and Ctrl+PgUp on the first goes to the
        // last.
        QTest::newRow("Left stops at the first") << true << general << "bar" << int(Qt::Key_Left) << 0 << general;
        QTest::newRow("Ctrl+Tab from the pencil") << true << general << "rename" << int(Qt::Key_Tab) << ctrl << users;
        QTest::newRow("Ctrl+Tab wraps round") << true << advanced << "bar" << int(Qt::Key_Tab) << ctrl << general;
        QTest::newRow("Ctrl+Shift+Tab") << true << general << "rename" << int(Qt::Key_Tab) << ctrlShift << advanced;
        // Shift+Tab usually reaches an application as Key_Backtab rather than Key_Tab with Shift,
        // so both forms have a row and must step backwards.
        QTest::newRow("Ctrl+Shift+Backtab") << true << users << "bar" << int(Qt::Key_Backtab) << ctrlShift << general;
        QTest::newRow("Ctrl+PgDown") << true << users << "bar" << int(Qt::Key_PageDown) << ctrl << advanced;
        QTest::newRow("Ctrl+PgUp") << true << general << "rename" << int(Qt::Key_PageUp) << ctrl << advanced;
        // From Users the next tab would be Advanced. As that is closed to this user, the step
        // skips it and wraps round to General.
        QTest::newRow("not owner: Ctrl+Tab passes Advanced") << false << users << "bar" << int(Qt::Key_Tab) << ctrl
                                                             << general;
    }

    // Brings the focus to the tab bar with real Tab presses, moves it to the pencil if the row
    // asks for that, then sends the one key under test.
    void keysSwitchTabs()
    {
        QFETCH(bool, owner);
        QFETCH(int, startTab);
        QFETCH(QString, focusOn);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, expectedTab);
        WindowWorld world;
        if (!owner)
            world.auth->setCurrentUser(std::nullopt); // a cloud board is then nobody's
        // Owner rows use the local board, which needs no member load before Advanced can be
        // opened. The other row needs a cloud board, where being signed out takes the ownership
        // away.
        world.select(owner ? world.localId : world.cloudId);
        auto window = world.open(BoardSettingsTab(startTab));
        // Qt reports a focus widget only while one of the application's windows is active, so the
        // key presses below would have no proper target without this activation and wait.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Tab reaches the tab bar on its way round the window.
        for (int stop = 0; stop < 12 && QApplication::focusWidget() != window->tabBar(); ++stop)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Tab);
        // The loop gives up after 12 presses, so a tab bar that cannot be reached fails here
        // instead of hanging the test.
        QCOMPARE(QApplication::focusWidget(), window->tabBar());
        // Starting from a widget inside the page shows that the shortcuts work away from the bar.
        // The rows that ask for this start on General, where the button is visible and can take
        // the focus.
        if (focusOn == QLatin1String("rename"))
            window->generalTab()->renameButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The model and the bar keep the selection separately, so both are compared; a key that
        // moved just one of them would leave the page and the highlight apart.
        QCOMPARE(int(window->model().shownTab()), expectedTab);
        QCOMPARE(int(window->tabBar()->selected()), expectedTab);
    }

    // Unarchive, pressed with Return, hands the focus to the Archive button
    // that takes its place, not on to Delete.
    void unarchiveFromTheKeyboardKeepsFocusInPlace()
    {
        // The factory returns null for an unknown style name, hence the guard. The application
        // takes ownership of the new style, which stays set for the tests that follow.
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(new AppStyle(fusion));
        WindowWorld world;
        QCoro::waitFor(world.vm().archiveBoard(*world.vm().board(world.localId), world.context()));
        world.select(world.localId);
        auto window = world.open(BoardSettingsTab::advanced);
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        AdvancedTabView* advanced = window->advancedTab();
        QCOMPARE(window->shownTab(), advanced);
        // From the tab bar, Tab goes straight to the page's first button.
        window->tabBar()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window->tabBar(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), advanced->unarchiveButton());
        QTest::keyClick(advanced->unarchiveButton(), Qt::Key_Return);
        QTRY_VERIFY(world.vm().board(world.localId)->isActive);
        QTRY_VERIFY(advanced->archiveButton()->isVisible());
        // When a focused widget is hidden, Qt passes the focus along the tab order. The swap from
        // Unarchive to Archive therefore has to place the focus itself, and has to have done so by
        // the time Archive is visible.
        QCOMPARE(QApplication::focusWidget(), advanced->archiveButton());
        QVERIFY(window->isVisible());
    }

    void emojiButtonShowsItsStateAndClears()
    {
        EmojiSelectionButton button;
        QCOMPARE(button.mainButton()->toolTip(), QStringLiteral("Choose emoji"));
        QVERIFY(!button.clearButton()->isVisibleTo(&button));
        // An empty string still counts as an emoji being set: the tooltip changes and the clear
        // button appears. The unset state is nullopt, which is what clearing returns to.
        button.setEmoji(QString());
        QCOMPARE(button.mainButton()->toolTip(), QStringLiteral("Change emoji"));
        QVERIFY(button.clearButton()->isVisibleTo(&button));
        button.setEmoji(QStringLiteral("\U0001F680"));
        QSignalSpy cleared(&button, &EmojiSelectionButton::cleared);
        button.clearButton()->click();
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(button.emoji(), std::nullopt);
        QCOMPARE(button.mainButton()->toolTip(), QStringLiteral("Choose emoji"));
    }

    // The palette writes into the name field, not to the button. The field's own splitting then
    // lifts the emoji out, which leaves the board's name, "Notes", as it was.
    void emojiPickedFromThePaletteMovesToTheButton()
    {
        WindowWorld world;
        world.select(world.localId);
        auto window = world.open();
        GeneralTabView* general = window->generalTab();
        general->renameButton()->click();
        general->emojiButton()->press();
        QVERIFY(general->emojiButton()->palette());
        EmojiPickerView::insertInto(general->nameField(), QStringLiteral("\U0001F680"));
        QCOMPARE(general->nameField()->text(), QStringLiteral("Notes"));
        QCOMPARE(general->emojiButton()->emoji(), std::optional<QString>(QStringLiteral("\U0001F680")));
    }

    // A click on the info button asks for the opposite of the current open flag: closed asks for
    // true, open asks for false. The test plays the part of the caller that answers with setOpen.
    void storageBadgeInvertsItsFlag()
    {
        RemoteInfoView badge;
        badge.setCloud(true);
        QCOMPARE(badge.storageText(), QStringLiteral("In Cloud"));
        QSignalSpy requested(&badge, &RemoteInfoView::openRequested);
        badge.infoButton()->click();
        QCOMPARE(requested.takeFirst().first().toBool(), true);
        badge.setOpen(true);
        badge.infoButton()->click();
        QCOMPARE(requested.last().first().toBool(), false);
        badge.setOpen(false);
    }

    // The second argument of setState says that a load is running. With no figures it decides
    // between "Usage unavailable" and placeholders; with figures the rows stay on show and the
    // spinner appears beside them.
    void usageCardBodies()
    {
        EntitlementsCard card;
        card.setState(std::nullopt, false);
        QCOMPARE(card.body(), EntitlementsCard::Body::unavailable);
        QCOMPARE(card.bodyTexts(), QStringList{QStringLiteral("Usage unavailable")});
        card.setState(std::nullopt, true);
        QCOMPARE(card.body(), EntitlementsCard::Body::placeholders);
        QVERIFY(card.spinner()->isVisibleTo(&card));
        card.setState(BoardEntitlements{{0, 1, 0}, {5, 1, 4}}, true);
        QCOMPARE(card.body(), EntitlementsCard::Body::rows);
        QVERIFY(card.spinner()->isVisibleTo(&card));
        // A first number of 0 gives a dash and a plain count, here "1 item in use". A first number
        // of 5 with 1 used gives a bar and "1/5 in use"; the entry "bar" marks where the bar
        // stands in the list.
        QCOMPARE(card.bodyTexts(), (QStringList{"Items", "\u2014", "1 item in use", "Members", "bar", "1/5 in use"}));
    }

    void invitationCodeIsCopiedExactly()
    {
        WindowWorld world;
        world.select(world.cloudId);
        auto window = world.open(BoardSettingsTab::users);
        UsersTabView* users = window->usersTab();
        // The owner is known once the members have loaded.
        QTRY_VERIFY_WITH_TIMEOUT(users->generateButton(), 20000);
        users->generateButton()->click();
        // The code is fetched asynchronously, and the copy button is looked up after it has
        // arrived.
        QTRY_VERIFY_WITH_TIMEOUT(window->model().invitationCode(), 10000);
        QVERIFY(users->copyButton());
        users->copyButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), *window->model().invitationCode());
        // Copying must not raise a success toast. The empty log is tested first, so that the last
        // toast is asked for only when there is one.
        QVERIFY(world.toastLog.isEmpty() || world.lastToastType() != ToastType::Success);
    }

    void memberRowsOfferActionsToTheOwnerOnly()
    {
        BoardUser bob;
        bob.userId = QUuid::createUuid();
        // Qt menus read a single ampersand as the mark of a shortcut letter. The address contains
        // one so that menuEntries has to return it unchanged.
        bob.email = QStringLiteral("bob&co@example.com");
        bob.role = BoardRole::editor();
        // The three rows differ only in their flags. This combination gets the two actions, while
        // the user's own row and the row seen by an ordinary member are left with just the
        // address.
        MemberRow owned(bob, {false, std::nullopt, true, true});
        QCOMPARE(owned.menuEntries(), (QStringList{bob.email, "Remove User", "Transfer Ownership"}));
        MemberRow self(bob, {true, std::nullopt, false, true});
        QCOMPARE(self.menuEntries(), QStringList{bob.email});
        MemberRow member(bob, {false, std::nullopt, false, false});
        QCOMPARE(member.menuEntries(), QStringList{bob.email});
    }

    void removalDialogClosesOnABoardSwitch()
    {
        WindowWorld world;
        world.addBobToTeam();
        world.select(world.cloudId);
        auto window = world.open(BoardSettingsTab::users);
        QTRY_VERIFY_WITH_TIMEOUT(!window->model().isRefreshingBoardDetails(), 20000);
        QTRY_COMPARE(window->usersTab()->rows().size(), 2);
        // Emitting the row's signal stands in for choosing "Remove User" from its menu. Bob sorts
        // last, after alice, so last() picks him in both the rows and the model's list.
        emit window->usersTab()->rows().last()->removeRequested(window->model().sortedUsers().last());
        // QPointer turns null if the dialog is deleted. That is why the checks after the switch
        // accept either a deleted dialog or a hidden one; a raw pointer could dangle there.
        QPointer<DangerConfirmationDialog> removal = window->usersTab()->removalDialog();
        QVERIFY(removal);
        QCOMPARE(removal->message(), QStringLiteral("bob@example.com will immediately lose access to this board."));
        window->usersTab()->presentTransferDialog(window->model().sortedUsers().last());
        QPointer<DangerConfirmationDialog> transfer = window->usersTab()->transferDialog();
        QVERIFY(transfer);

        // Both dialogs name a member of the board being left, so neither may stay open to act once
        // another board is selected.
        world.select(world.localId);
        QTRY_VERIFY(!removal || !removal->isVisible());
        QTRY_VERIFY(!transfer || !transfer->isVisible());
    }

    // Return confirms wherever the focus is: confirming leaves the dialog to
    // its caller; Escape cancels.
    void dangerDialogKeys()
    {
        int confirmed = 0;
        DangerConfirmationDialog dialog(QStringLiteral("Delete board?"), QStringLiteral("Gone for everyone."),
                                        QStringLiteral("Delete Board"), Qt::red, [&] { ++confirmed; });
        QSignalSpy cancelled(&dialog, &DangerConfirmationDialog::cancelled);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(confirmed, 1);
        QVERIFY(dialog.isVisible()); // the caller closes it
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(confirmed, 1);
        // Escape reports a cancel once and leaves the confirm count at 1, so the two ways out
        // never both fire for a single key.
        QCOMPARE(cancelled.size(), 1);
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.primaryButton()->currentColors().fill != dialog.cancelButton()->currentColors().fill);
    }

    // Covers both endings of a confirmation: cancelling Delete leaves the window open, while
    // confirming Archive closes it and makes the board inactive.
    void advancedTabArchivesAndCloses()
    {
        WindowWorld world;
        world.select(world.localId);
        auto window = world.open();
        window->tabBar()->tabPressed(BoardSettingsTab::advanced);
        AdvancedTabView* advanced = window->advancedTab();
        QCOMPARE(window->shownTab(), advanced);
        // A second board exists in this world, so Delete is offered; lastBoardShowsTheWarning
        // covers the case where none is left.
        QVERIFY(advanced->deleteButton()->isVisibleTo(advanced));
        QVERIFY(!advanced->lastBoardWarningRow()->isVisibleTo(advanced));

        advanced->archiveButton()->click();
        QPointer<DangerConfirmationDialog> archive = advanced->archiveDialog();
        QVERIFY(archive);
        // Pressing Delete closes the archive confirmation first.
        advanced->deleteButton()->click();
        QTRY_VERIFY(!archive || !archive->isVisible());
        QTest::keyClick(advanced->deleteDialog(), Qt::Key_Escape);
        QVERIFY(window->isVisible());

        advanced->archiveButton()->click();
        QTest::keyClick(advanced->archiveDialog(), Qt::Key_Return);
        // The closing and the archiving are awaited one by one, so the test does not depend on
        // which of them finishes first.
        QTRY_VERIFY(!window->isVisible());
        QTRY_VERIFY(!world.vm().board(world.localId)->isActive);
    }

    void lastBoardShowsTheWarning()
    {
        WindowWorld world;
        // Removing the local board before the window opens leaves the cloud board as the last one,
        // for which Delete gives way to the warning.
        QCoro::waitFor(world.vm().deleteBoard(*world.vm().board(world.localId), world.context()));
        world.select(world.cloudId);
        auto window = world.open();
        // Ownership of a cloud board is known once its members have loaded. Pressing Advanced
        // before that could be refused as if by a stranger, so the wait has to come first.
        QTRY_VERIFY_WITH_TIMEOUT(!window->model().isRefreshingBoardDetails(), 20000);
        window->tabBar()->tabPressed(BoardSettingsTab::advanced);
        AdvancedTabView* advanced = window->advancedTab();
        QVERIFY(!advanced->deleteButton()->isVisibleTo(advanced));
        QVERIFY(advanced->lastBoardWarningRow()->isVisibleTo(advanced));
    }

    // ---- New board and join sheets -----------------------------------------------------

    // Tab reaches the sheet's emoji button, which shows the ring; Return
    // opens the palette rather than saving the sheet, and the emoji picked
    // from the keyboard goes before the name.
    void newBoardEmojiFromTheKeyboard()
    {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(new AppStyle(fusion));
        int saves = 0;
        // The first callback tells the sheet whether the user is signed in, the second performs
        // the save. The counter is declared before the sheet, so it outlives the callback that
        // refers to it.
        NewBoardDialog sheet([] { return false; }, [&](QString, bool) -> QCoro::Task<std::optional<QString>> {
            ++saves;
            co_return std::nullopt;
        });
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        // The sheet puts the focus in its name field by itself. The cast is there because the
        // compare macro needs both sides to have the same pointer type.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheet.nameField()));
        QTest::keyClicks(sheet.nameField(), QStringLiteral("Trips"), Qt::NoModifier, 10);

        QAbstractButton* face = sheet.emojiButton()->mainButton();
        for (int stop = 0; stop < 12 && QApplication::focusWidget() != face; ++stop)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::NoModifier, 10);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(face));
        // Counts the pixels close to the accent colour in and around the button, as a way of
        // seeing the focus ring without comparing whole pictures.
        const auto ringPixels = [&] {
            const QImage picture = sheet.grab().toImage();
            // Grows the button's rectangle by 4 on each side, since the ring may lie outside the
            // button: a face of 30 by 30 is searched as 38 by 38. These are widget coordinates,
            // which match the picture's pixels at a device pixel ratio of 1.
            const QRect around(face->mapTo(&sheet, QPoint(-4, -4)), face->size() + QSize(8, 8));
            const QColor accent = Palette::accentColor();
            int count = 0;
            for (int y = around.top(); y <= around.bottom(); ++y) {
                for (int x = around.left(); x <= around.right(); ++x) {
                    const QColor pixel = picture.pixelColor(x, y);
                    // The sums bind tighter than the comparison, so each pixel adds 1 or 0.
                    // Channel differences of 20, 20 and 19 total 59 and count; 20, 20 and 20 total
                    // 60 and do not.
                    count += std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green())
                                 + std::abs(pixel.blue() - accent.blue())
                             < 60;
                }
            }
            return count;
        };
        // Each retry calls the lambda again and so takes a new picture, which lets a ring painted
        // a little later still be seen.
        QTRY_VERIFY(ringPixels() >= 20);

        QTest::keyClick(face, Qt::Key_Return);
        QTRY_VERIFY(sheet.emojiButton()->palette() && sheet.emojiButton()->palette()->isVisible());
        QVERIFY(sheet.isVisible());
        // Return also saves the sheet, so the button has to consume the key. A key that got
        // through would show up here as a save.
        QCOMPARE(saves, 0);
        // The palette must take the focus before the next key is sent; otherwise Return would go
        // to the sheet's button again instead of choosing an emoji.
        QTRY_VERIFY(sheet.emojiButton()->palette()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // the first emoji
        QTRY_VERIFY(sheet.emojiButton()->emoji().has_value());
        QVERIFY(sheet.nameField()->text().contains(QStringLiteral("Trips")));
        QVERIFY(sheet.isVisible());
        QCOMPARE(saves, 0);
    }

    void newBoardSheetSignedOut()
    {
        int saves = 0;
        NewBoardDialog sheet([] { return false; }, [&](QString, bool) -> QCoro::Task<std::optional<QString>> {
            ++saves;
            co_return std::nullopt;
        });
        sheet.show();
        QCOMPARE(sheet.form().selection(), StorageOption::local);
        QVERIFY(!sheet.card(StorageOption::cloud)->isAvailable());
        QVERIFY(sheet.card(StorageOption::cloud)->signInHint()->isVisibleTo(&sheet));
        // Tapping the cloud card while signed out must leave the selection on local, whose card is
        // then the one showing its description.
        emit sheet.card(StorageOption::cloud)->tapped();
        QCOMPARE(sheet.form().selection(), StorageOption::local);
        QVERIFY(sheet.card(StorageOption::local)->description()->isVisibleTo(&sheet));
        QVERIFY(!sheet.card(StorageOption::cloud)->description()->isVisibleTo(&sheet));

        QCOMPARE(sheet.counter()->text(), QStringLiteral("0/20"));
        // Spaces alone do not make a name. Return is tried as well as the disabled button, because
        // the key could reach the save by another route; it must neither save nor close the sheet.
        sheet.nameField()->setText(QStringLiteral("   "));
        QVERIFY(!sheet.saveButton()->isEnabled());
        QTest::keyClick(&sheet, Qt::Key_Return);
        QCOMPARE(saves, 0);
        QVERIFY(sheet.isVisible());
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QVERIFY(!sheet.isVisible());
        QCOMPARE(saves, 0);
        // Cancelling also empties the field, so the blanks typed above do not remain for the next
        // time the sheet is shown.
        QVERIFY(sheet.nameField()->text().isEmpty());
    }

    void newBoardSheetSavesOnceAndCloses()
    {
        // The list and the timer are declared before the sheet, so both outlive the save callback
        // that refers to them.
        QList<QPair<QString, bool>> saved;
        QTimer gate; // the save's answer comes when the gate fires
        gate.setSingleShot(true);
        NewBoardDialog sheet([] { return true; }, [&](QString name, bool cloud) -> QCoro::Task<std::optional<QString>> {
            saved.append({name, cloud});
            // Holds the save open until the timer fires. It is not started until later in the
            // test, which leaves a stretch in which a second save can be attempted.
            co_await qCoro(&gate, &QTimer::timeout);
            co_return std::nullopt;
        });
        sheet.show();
        QCOMPARE(sheet.form().selection(), StorageOption::cloud);
        // Without the emoji and the spaces after it, "Launch " and 30 letters make 37 characters.
        // The name is cut at the limit, so the counter reads 20/20.
        sheet.nameField()->setText(QStringLiteral("\U0001F680  Launch ") + QString(30, u'x'));
        QCOMPARE(sheet.emojiButton()->emoji(), std::optional<QString>(QStringLiteral("\U0001F680")));
        QCOMPARE(sheet.counter()->text(), QStringLiteral("20/20"));
        sheet.nameField()->setText(QStringLiteral("  Launch  "));
        // The text has 10 characters. The two leading spaces are dropped and the two trailing ones
        // stay while typing, which makes 8; the trailing ones go when the name is saved.
        QCOMPARE(sheet.counter()->text(), QStringLiteral("8/20"));
        emit sheet.card(StorageOption::local)->tapped();
        sheet.saveButton()->click();
        QCOMPARE(saved.size(), 1);
        // A second Save while the first is on its way is ignored.
        sheet.save();
        QCOMPARE(saved.size(), 1);
        // The rocket comes from the earlier text: setting a name without an emoji did not clear
        // the button. The flag is false because the local card was tapped after the sheet had
        // started on cloud.
        QCOMPARE(saved.first(), qMakePair(QStringLiteral("\U0001F680 Launch"), false));
        QVERIFY(sheet.isVisible());
        // A zero interval fires on the next pass of the event loop, so the save completes inside
        // the wait below. The sheet then closes and clears its name and emoji.
        gate.start(0);
        QTRY_VERIFY(!sheet.isVisible());
        QCOMPARE(sheet.nameField()->text(), QString());
        QCOMPARE(sheet.emojiButton()->emoji(), std::nullopt);
    }

    // The palette opened by a click on the sheet's emoji button lies inside
    // the sheet, below the button, not out over the window's lists beside it.
    void newBoardEmojiPaletteOpensInsideTheSheet()
    {
        QWidget window;
        window.resize(880, 680);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* sheet = new NewBoardDialog([] { return false; }, [](QString, bool) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, &window);
        // Closing deletes the sheet, so the pointer must not be used after cancel(), which is why
        // that is the last call in the test.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once with the sheet shown as a modal dialog, whereas exec() would
        // block here until it was closed.
        sheet->open();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        const QRect sheetArea = sheet->geometry();
        QVERIFY(window.geometry().contains(sheetArea));

        QAbstractButton* face = sheet->emojiButton()->mainButton();
        QTest::mouseClick(face, Qt::LeftButton, {}, face->rect().center());
        QTRY_VERIFY(sheet->emojiButton()->palette() && sheet->emojiButton()->palette()->isVisible());
        // The geometry of a top-level widget is in screen coordinates, as the sheet's is. The
        // button is a child, so its corner has to be mapped to the screen before the rectangles
        // can be compared.
        const QRect palette = sheet->emojiButton()->palette()->geometry();
        const QRect button(face->mapToGlobal(QPoint()), face->size());
        QVERIFY2(sheetArea.contains(palette), qPrintable(QStringLiteral("palette at %1,%2 %3x%4 out of the sheet at %5,%6 %7x%8")
                                                            .arg(palette.x()).arg(palette.y()).arg(palette.width())
                                                            .arg(palette.height()).arg(sheetArea.x()).arg(sheetArea.y())
                                                            .arg(sheetArea.width()).arg(sheetArea.height())));
        // bottom() is the last row inside a rectangle: a button at 100 with height 30 ends at 129,
        // so the palette has to start at 130 or lower.
        QVERIFY(palette.top() > button.bottom());
        QVERIFY(palette.left() <= button.left() && palette.right() >= button.right());
        sheet->emojiButton()->palette()->close();
        sheet->cancel();
    }

    void joinSheetCleansTheCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        // Blanks are stripped from the ends only; the space inside "AB 12" survives, and so does
        // the dash in the next row.
        QTest::newRow("spaces and line breaks") << " \t AB 12\n" << "AB 12";
        QTest::newRow("as typed") << "abc-def" << "abc-def";
        QTest::newRow("blank") << " \n\t " << "";
    }
    void joinSheetCleansTheCode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QStringList joined;
        JoinBoardDialog sheet([&](QString cleaned) { joined.append(cleaned); });
        sheet.show();
        sheet.codeField()->setText(typed);
        // Join is available exactly when something is left after cleaning, so the expected code
        // also decides which branch below applies.
        QCOMPARE(sheet.joinButton()->isEnabled(), !code.isEmpty());
        QTest::keyClick(sheet.codeField(), Qt::Key_Return);
        // With a blank code Return does nothing and the sheet stays, so Escape is needed to close
        // it. With a real code Return hands over the cleaned text once and closes the sheet, which
        // is why the final check serves both branches.
        if (code.isEmpty()) {
            QVERIFY(joined.isEmpty());
            QVERIFY(sheet.isVisible());
            QTest::keyClick(&sheet, Qt::Key_Escape);
            QVERIFY(joined.isEmpty());
        } else {
            QCOMPARE(joined, QStringList{code});
        }
        QVERIFY(!sheet.isVisible());
    }
};

// Creates the application object the widgets need and runs the slots. The class is declared in a
// source file, so its generated meta-object code has to be included after it.
QTEST_MAIN(BoardSettingsViewsTest)
#include "BoardSettingsViewsTest.moc"
