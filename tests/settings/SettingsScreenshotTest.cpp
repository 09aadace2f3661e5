/*
 * Takes one settings window through a chain of states and grabs a picture of each, then does the
 * same for two separate dialogs. The steps share the window and its model, so each picture depends
 * on what the step before it left open or loaded. The pictures are not compared with anything: the
 * test fails only when a wait for a window, its details or the removal dialog runs out, or when a
 * file can't be saved.
 */
#include "SettingsWorld.h"

#include "account/AuthState.h"
#include "model/User.h"
#include "persistence/InMemoryTokenStore.h"
#include "settings/BoardSettingsWindow.h"
#include "settings/JoinBoardDialog.h"
#include "settings/NewBoardDialog.h"
#include "settings/UsersTabView.h"
#include "ui/Animations.h"
#include "ui/AppearanceController.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

// Under a real display, PELLOR_SCREENSHOT_DIR saves the settings window's
// three tabs against the fake service, and the new-board and join sheets.
class SettingsScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    // These views are checked at rest; motion has tests of its own.
    void initTestCase() { pellor::Animations::setEnabled(false); }

    void screenshots()
    {
        const QString folder = qEnvironmentVariable("PELLOR_SCREENSHOT_DIR");
        // An unset variable reads as an empty string, so both cases skip here, before the
        // application's style and palette are changed.
        if (folder.isEmpty())
            QSKIP("set PELLOR_SCREENSHOT_DIR to save pictures of the board settings");
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(AppearanceController::palette(AppAppearance::dark));

        SettingsWorld world;
        const QUuid bob = world.service.addUser(QStringLiteral("bob.marsh@example.com"), QStringLiteral("token-b"));
        const QUuid ravi = world.service.addUser(QStringLiteral("ravi@example.com"), QStringLiteral("token-r"));
        world.service.addMember(world.cloudId, bob);
        world.service.addMember(world.cloudId, ravi);
        world.service.renameBoard(world.cloudId, QStringLiteral("\U0001F680 Team launch"));
        // The members and the new name were set directly on the service, so the boards are fetched
        // again before one is selected.
        QCoro::waitFor(world.vm().refreshAllBoards(world.context(), false));
        world.select(world.cloudId);
        // The store is declared before auth, which holds its address, and so is destroyed after
        // it.
        InMemoryTokenStore keychain;
        AuthState auth({world.harness->network.get(), &keychain, nullptr, &world.harness->toasts, UrlOpener()});
        User alice;
        alice.id = world.alice;
        alice.email = QStringLiteral("alice@example.com");
        auth.setCurrentUser(alice);

        BoardSettingsWindow window(world.vm(), auth, world.context(), BoardSettingsTab::general);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // An exposed window may still be loading its details, so this polls for up to 20 seconds
        // before the first picture.
        QTRY_VERIFY_WITH_TIMEOUT(!window.model().isRefreshingBoardDetails(), 20000);
        QTest::qWait(300);
        // Saving returns false when the folder doesn't exist. Nothing here creates it, so it must
        // be there beforehand.
        QVERIFY(window.grab().save(QDir(folder).filePath(QStringLiteral("settings-general.png"))));

        window.model().selectTab(BoardSettingsTab::users);
        QCoro::waitFor(window.model().generateInvitationCode());
        QTest::qWait(300);
        QVERIFY(window.grab().save(QDir(folder).filePath(QStringLiteral("settings-users.png"))));

        // Calling last() needs a non-empty list, so this relies on the members having been loaded
        // above.
        window.model().presentMemberRemovalDialog(window.model().sortedUsers().last());
        QTRY_VERIFY(window.usersTab()->removalDialog());
        QTest::qWait(400);
        // The confirmation stands as a sheet over the dimmed window.
        QVERIFY(window.grab().save(QDir(folder).filePath(QStringLiteral("settings-remove-member.png"))));
        // Closed again so that the sheet doesn't cover the pictures that follow.
        window.model().closeMemberRemovalDialog();

        window.model().selectTab(BoardSettingsTab::advanced);
        QTest::qWait(300);
        QVERIFY(window.grab().save(QDir(folder).filePath(QStringLiteral("settings-advanced.png"))));

        window.model().selectTab(BoardSettingsTab::general);
        window.model().beginRename();
        QTest::qWait(300);
        QVERIFY(window.grab().save(QDir(folder).filePath(QStringLiteral("settings-rename.png"))));

        // Both callbacks are stubs, and the dialog is only filled in and pictured, so no board is
        // created.
        NewBoardDialog newBoard([] { return true; }, [](QString, bool) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
        newBoard.show();
        newBoard.nameField()->setText(QStringLiteral("\U0001F4DA Reading list"));
        QVERIFY(QTest::qWaitForWindowExposed(&newBoard));
        QTest::qWait(300);
        QVERIFY(newBoard.grab().save(QDir(folder).filePath(QStringLiteral("settings-new-board.png"))));

        JoinBoardDialog join([](QString) {});
        join.show();
        join.codeField()->setText(QStringLiteral("K7Q-2XM"));
        QVERIFY(QTest::qWaitForWindowExposed(&join));
        QTest::qWait(300);
        QVERIFY(join.grab().save(QDir(folder).filePath(QStringLiteral("settings-join.png"))));
    }
};

QTEST_MAIN(SettingsScreenshotTest)
#include "SettingsScreenshotTest.moc"
