/*
 * Drives the board settings model against a scripted service, a local store and an engine, with no
 * window shown. A test usually selects a board in the world, makes or loads a model, calls what a
 * button would call, and then reads the model, the engine, the store and the log of toasts.
 * Answers can be queued, delayed or held back, which lets a test act while a request is still on
 * its way. Scripts therefore have to be in place before the call that sends the request, and toast
 * or request counts are taken just before the step they measure.
 */
#include "SettingsWorld.h"
#include "support/RefusingVfs.h"
#include "support/TaskOutcome.h"
#include "support/WaitUntil.h"

#include "persistence/LocalDataService.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace pellor;
using namespace pellor::test;

using Emoji = std::optional<QString>;

// The settings window's state and operations, driven without a window.
class BoardSettingsModelTest : public QObject {
    Q_OBJECT

private:
    static QString repeated(const QString& text, int count) { return text.repeated(count); }

    // Saves "Crew" as the cloud board's name; the service holds its answer
    // back until its held answers are released, and then refuses it.
    static void saveRenameTheServiceWillRefuse(SettingsWorld& world, BoardSettingsModel& model)
    {
        const QString path = world.boardPath(world.cloudId);
        // The answer is scripted before saveName(), which sends the PATCH; held back, it leaves
        // the rename unfinished for as long as the caller needs.
        world.service.http().script(
            "PATCH", path,
            ScriptedResponse::json(500, QJsonObject{{"code", "SERVER_ERROR"}, {"message", "Refused"}}).heldBack());
        model.beginRename();
        // The model gets the field's text before and after the edit, as a text field would report
        // it.
        model.handleNameChange(model.editedName(), QStringLiteral("Crew"));
        model.saveName();
        // Returning only once the PATCH has reached the service gives callers a rename that is
        // surely in flight, so what they do next happens between request and answer.
        QTRY_COMPARE_WITH_TIMEOUT(world.service.http().count("PATCH", path), 1, 10000);
    }

    // The tests hold no task for a refresh that appear() or a board switch starts, so the flag is
    // polled while the event loop runs.
    static void waitForRefresh(BoardSettingsModel& model)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!model.isRefreshingBoardDetails(), 20000);
    }

private slots:
    void sceneValueChoosesTheFirstTab_data()
    {
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<BoardSettingsTab>("tab");
        QTest::newRow("users") << std::optional<QString>(QStringLiteral("users")) << BoardSettingsTab::users;
        // The match is exact, letter case included; "Users", an unknown word and no value at all
        // fall back to the general tab.
        QTest::newRow("capitalised") << std::optional<QString>(QStringLiteral("Users")) << BoardSettingsTab::general;
        QTest::newRow("other") << std::optional<QString>(QStringLiteral("advanced")) << BoardSettingsTab::general;
        QTest::newRow("none") << std::optional<QString>() << BoardSettingsTab::general;
    }
    void sceneValueChoosesTheFirstTab()
    {
        QFETCH(std::optional<QString>, value);
        QFETCH(BoardSettingsTab, tab);
        QCOMPARE(BoardSettingsTabs::fromSceneValue(value), tab);
        // A number that belongs to no tab gives nullopt and is not bent to the nearest tab.
        QCOMPARE(BoardSettingsTabs::fromRawValue(3), std::nullopt);
    }

    // ---- Tabs and ownership -------------------------------------------------------

    void advancedIsLockedForMembersWithANoticeForTwoSeconds()
    {
        // Bob shares the board, so the signed-in user is a member without ownership. Pressing the
        // locked tab must leave the selection where it was and raise the notice instead.
        SettingsWorld world;
        const QUuid bob = world.service.addUser(QStringLiteral("bob@example.com"), QStringLiteral("token-b"));
        auto model = world.showLoaded(world.sharedBoard(bob));
        QVERIFY(!model->currentUserIsOwner());
        QVERIFY(model->isTabLocked(BoardSettingsTab::advanced));

        model->selectTab(BoardSettingsTab::advanced);
        model->selectTab(BoardSettingsTab::advanced);
        QCOMPARE(model->selectedTab(), BoardSettingsTab::general);
        QVERIFY(model->showsOwnerNotice());
        // Each press scheduled its own reset; the first one hides the notice.
        QCOMPARE(world.resetDelays, (QList<int>{2000, 2000}));
        // The world collects the reset callbacks instead of starting timers, so the test runs the
        // first one by hand and need not wait two seconds.
        world.pendingResets.takeFirst()();
        QVERIFY(!model->showsOwnerNotice());

        // Selecting another tab hides it at once.
        model->selectTab(BoardSettingsTab::advanced);
        // No reset callback is run here, so it is the change of tab itself that takes the notice
        // away.
        model->selectTab(BoardSettingsTab::users);
        QVERIFY(!model->showsOwnerNotice());
        QCOMPARE(model->selectedTab(), BoardSettingsTab::users);
    }

    void advancedShowsGeneralWithoutOwnership()
    {
        SettingsWorld world;
        world.select(world.cloudId);
        world.signedIn.reset(); // signed out: nobody owns a cloud board
        auto model = world.makeModel();
        QVERIFY(!model->currentUserIsOwner());
        QCOMPARE(model->shownTab(), BoardSettingsTab::general);

        // Every local board is its user's.
        world.select(world.localId);
        // The same model now reports ownership although nobody is signed in, because a local board
        // does not depend on an account.
        QVERIFY(model->currentUserIsOwner());
        model->selectTab(BoardSettingsTab::advanced);
        QCOMPARE(model->shownTab(), BoardSettingsTab::advanced);
    }

    // Ownership is read again once the transfer has gone through: the former owner loses the
    // advanced tab while it is open.
    void handingTheBoardOverLeavesAdvanced()
    {
        SettingsWorld world;
        const QUuid bob = world.addBobToTeam();
        auto model = world.showLoaded(world.cloudId);
        QVERIFY(model->currentUserIsOwner());
        model->selectTab(BoardSettingsTab::advanced);
        QCOMPARE(model->shownTab(), BoardSettingsTab::advanced);

        // The member is copied out of the list before the transfer, so the value stays valid
        // whatever the transfer does to the list.
        const BoardUser bobMember = *std::find_if(model->boardUsers().cbegin(), model->boardUsers().cend(),
                                                  [&](const BoardUser& user) { return user.userId == bob; });
        QCoro::waitFor(model->changeOwnership(bobMember, world.cloudId));

        QVERIFY(!model->currentUserIsOwner());
        // This checks selectedTab(), not just shownTab(): the stored choice itself moved back, so
        // the advanced tab would not reappear by itself if ownership returned.
        QCOMPARE(model->selectedTab(), BoardSettingsTab::general);
        QVERIFY(world.toastLog.isEmpty());
    }

    // ---- Details, usage and invitations -----------------------------------------

    void localBoardAsksTheServiceNothing()
    {
        SettingsWorld world;
        world.select(world.localId);
        // The count is taken before the model exists, so requests from making it, from appear()
        // and from the explicit refresh would all show up.
        const qsizetype before = world.service.http().requests().size();
        auto model = world.makeModel();
        model->appear();
        QCoro::waitFor(model->refreshBoardDetails(true, true));
        QCOMPARE(world.service.http().requests().size(), before);
        QVERIFY(!model->boardEntitlementsStatus());
        QVERIFY(!model->isLoadingUsers());
        QVERIFY(!model->isLoadingEntitlements());
    }

    void cloudBoardLoadsMembersAndUsage()
    {
        SettingsWorld world;
        world.select(world.cloudId);
        auto model = world.makeModel();
        // Both loading flags are already set when appear() returns, so a window could show its
        // placeholders before the event loop turns.
        model->appear();
        QVERIFY(model->isLoadingUsers());
        QVERIFY(model->isLoadingEntitlements());
        // A second refresh while one runs is dropped.
        const qsizetype requests = world.requestsTo(world.boardPath(world.cloudId)).size();
        QCoro::waitFor(model->refreshBoardDetails(true, false));
        QCOMPARE(world.requestsTo(world.boardPath(world.cloudId)).size(), requests);
        waitForRefresh(*model);

        QCOMPARE(model->boardUsers().size(), 1);
        QVERIFY(model->boardEntitlement());
        QCOMPARE(model->boardEntitlement()->limit, 10);
        QCOMPARE(model->boardEntitlement()->usage, 1);
        QVERIFY(model->boardEntitlementsStatus());
        QCOMPARE(model->boardEntitlementsStatus()->items.limit, 1000);
        // The line joins two sources: the length of the member list, with "member" in the singular
        // for one, and usage and limit of the seat entitlement, here 1 and 10.
        QCOMPARE(model->membersSubtitle(), QStringLiteral("1 member \u2022 1 of 10 seats used"));
        QVERIFY(!model->isLoadingUsers());
        QVERIFY(!model->isLoadingEntitlements());
    }

    // A failure has to end the loading state as well as report itself, or the window would go on
    // waiting for figures that do not come.
    void failedRefreshClearsUsageAndShowsTheError()
    {
        SettingsWorld world;
        world.select(world.cloudId);
        // The failure is queued before the model appears, because appear() is what sends the GET.
        world.service.failNext("GET", world.boardPath(world.cloudId), ItemWorld::failure());
        auto model = world.makeModel();
        model->appear();
        waitForRefresh(*model);
        QVERIFY(!model->boardEntitlementsStatus());
        QVERIFY(!model->isLoadingEntitlements());
        QCOMPARE(world.lastToast(), ItemWorld::serviceMessage);
        QCOMPARE(world.lastToastType(), std::optional(ToastType::Error));
    }

    // A refresh for a board no longer shown leaves the shown board's refresh
    // alone: the previous board's answer comes while the next board's waits.
    void lateDetailsOfThePreviousBoardAreDropped()
    {
        SettingsWorld world;
        const QUuid bob = world.service.addUser(QStringLiteral("bob@example.com"), QStringLiteral("token-b"));
        const QUuid shared = world.sharedBoard(bob);
        world.select(world.cloudId);
        auto model = world.makeModel();
        const QString previousPath = world.boardPath(world.cloudId);
        const QString nextPath = world.boardPath(shared);
        // Both boards get a held refusal that differs only in its message. The message ends up in
        // a toast, so "late" or "slow" tells which answer has been handled.
        const auto refusal = [](const char* message) {
            return ScriptedResponse::json(500, QJsonObject{{"code", "SERVER_ERROR"}, {"message", message}}).heldBack();
        };
        FakeService& http = world.service.http();
        // Requests made before this mark are left out of the later search for held answers.
        const qsizetype mark = http.requests().size();
        world.service.failNext("GET", previousPath, refusal("late"));
        model->appear();
        // The second refusal is queued before the switch, since selecting the shared board starts
        // its refresh straight away while the first one is still waiting.
        world.service.failNext("GET", nextPath, refusal("slow"));
        world.select(shared);
        QVERIFY(model->isLoadingUsers());
        // Both requests must have reached the service before their order can be read from its log.
        QVERIFY(waitUntil([&] { return http.heldAnswerCount() == 2; }));

        // Held answers wait in the order their requests came.
        qsizetype previousAnswer = -1;
        // Counts the GETs for the two boards to find the place of the previous board's answer. If
        // its request came first, previousAnswer is 0; if it came second, held is already 1 and
        // previousAnswer becomes 1.
        qsizetype held = 0;
        for (qsizetype index = mark; index < http.requests().size(); ++index) {
            const RecordedRequest& request = http.requests().at(index);
            if (request.method != "GET" || (request.path != previousPath && request.path != nextPath))
                continue;
            if (request.path == previousPath)
                previousAnswer = held;
            ++held;
        }
        // With exactly two matches for the two held answers, the place found in the log is also
        // the place in the queue of answers. More matches would make the index point at a
        // different one.
        QCOMPARE(held, 2);
        QVERIFY(previousAnswer >= 0);
        http.releaseHeldAnswer(previousAnswer);
        // The late failure is still told in a toast, which also serves as the sign that the model
        // has dealt with the answer; only then do the checks on the flags mean anything.
        QVERIFY(waitUntil([&] { return world.lastToast() == QStringLiteral("late"); }));
        // The old board's failure neither cleared the new refresh's flags nor its figures.
        QVERIFY(model->isRefreshingBoardDetails());
        QVERIFY(model->isLoadingUsers());
        QVERIFY(model->isLoadingEntitlements());
        QCOMPARE(model->board().id, shared);

        // Only the shown board's answer is left. Its failure may end the refresh, and the toast
        // changes from "late" to "slow".
        http.releaseHeldAnswers();
        QVERIFY(waitUntil([&] { return !model->isRefreshingBoardDetails(); }));
        QVERIFY(!model->isLoadingUsers());
        QCOMPARE(world.lastToast(), QStringLiteral("slow"));
    }

    void invitationCodeIsKeptForItsBoardOnly()
    {
        SettingsWorld world;
        world.select(world.cloudId);
        auto model = world.makeModel();
        QCoro::waitFor(model->generateInvitationCode());
        QVERIFY(model->invitationCode());
        QVERIFY(!model->invitationCode()->isEmpty());
        QVERIFY(!model->isGenerating());

        // A code arriving after the window moved to another board is dropped.
        world.service.failNext("POST", world.boardPath(world.cloudId) + QStringLiteral("/invitations"),
                               ScriptedResponse::json(200, QJsonObject{{"code", "LATE-CODE"}}).after(std::chrono::milliseconds(300)));
        const QString invitations = world.boardPath(world.cloudId) + QStringLiteral("/invitations");
        const qsizetype posts = world.requestsTo(invitations).size();
        // The queued reply is a 200 that comes 300 ms late, so the call is still waiting when the
        // board changes below. The generating flag is set before the call first waits, which is
        // what turns the second press away.
        auto generating = model->generateInvitationCode();
        QVERIFY(model->isGenerating());
        // A second press while one generates is ignored.
        QCoro::waitFor(model->generateInvitationCode());
        // The switch drops the code generated earlier at once, without waiting for the request
        // that is still running.
        world.select(world.localId);
        QVERIFY(!model->invitationCode());
        QCoro::waitFor(std::move(generating));
        QVERIFY(!model->invitationCode());
        // Two presses added one POST: the count was taken after the first, finished code, and the
        // ignored press sent nothing.
        QCOMPARE(world.requestsTo(invitations).size(), posts + 1);
    }

    void failedInvitationShowsTheError()
    {
        SettingsWorld world;
        world.select(world.cloudId);
        auto model = world.makeModel();
        world.service.failNext("POST", world.boardPath(world.cloudId) + QStringLiteral("/invitations"),
                               ItemWorld::failure());
        QCoro::waitFor(model->generateInvitationCode());
        QVERIFY(!model->invitationCode());
        QVERIFY(!model->isGenerating());
        QCOMPARE(world.lastToast(), ItemWorld::serviceMessage);
    }

    // ---- Renaming -----------------------------------------------------------------

    void nameFieldEdits_data()
    {
        // Starting a rename splits the board name, so a leading emoji goes to the emoji slot and
        // the rest to the field. "typed" is the whole text of the field after the edit, while
        // "field" and "emoji" are what the model makes of it.
        QTest::addColumn<QString>("boardName");
        QTest::addColumn<bool>("pressEmojiButton");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<Emoji>("emoji");

        const QString rocket = QStringLiteral("\U0001F680");
        const QString party = QStringLiteral("\U0001F389");
        QTest::newRow("palette pick replaces the emoji")
            << rocket + QStringLiteral(" Home") << true << QStringLiteral("Ho") + party + QStringLiteral("me")
            << QStringLiteral("Home") << Emoji(party);
        // The emoji button makes the model wait for an emoji. "Homes" brings none, so the text is
        // kept as typed, the emoji slot stays empty and the wait ends.
        QTest::newRow("typed character ends the wait")
            << QStringLiteral("Home") << true << QStringLiteral("Homes") << QStringLiteral("Homes") << Emoji();
        QTest::newRow("mid-text emoji typed stays")
            << QStringLiteral("Home") << false << QStringLiteral("Ho") + party + QStringLiteral("me")
            << QStringLiteral("Ho") + party + QStringLiteral("me") << Emoji();
        // An emoji at the start is moved to the slot even without the button, and the two spaces
        // after it go too, leaving "Plan". The row above shows that an emoji inside the text stays
        // there.
        QTest::newRow("pasted emoji and spaces")
            << QStringLiteral("Home") << false << party + QStringLiteral("  Plan") << QStringLiteral("Plan") << Emoji(party);
        // The field is cut to its limit instead of refusing the edit: of 30 letters the first 20
        // stay, or 18 when an emoji is set, as in the next row.
        QTest::newRow("20 without an emoji")
            << QStringLiteral("Home") << false << repeated(QStringLiteral("a"), 30) << repeated(QStringLiteral("a"), 20)
            << Emoji();
        QTest::newRow("18 beside an emoji")
            << rocket + QStringLiteral(" Home") << false << repeated(QStringLiteral("b"), 30)
            << repeated(QStringLiteral("b"), 18) << Emoji(rocket);
    }
    void nameFieldEdits()
    {
        QFETCH(QString, boardName);
        QFETCH(bool, pressEmojiButton);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(Emoji, emoji);

        SettingsWorld world;
        // The board is changed as a copy and handed back as the selected one, so each row starts
        // from its own name without going through a rename.
        Board board = *world.vm().board(world.localId);
        board.name = boardName;
        world.vm().setSelectedBoard(board);
        auto model = world.makeModel();
        model->beginRename();
        QVERIFY(model->showsNameEditor());
        const QString before = model->editedName();
        if (pressEmojiButton)
            model->handleEmojiButtonTap();
        // The return value is the text the field should show after the edit, and it has to agree
        // with what the model keeps; otherwise the field and the saved name would drift apart.
        QCOMPARE(model->handleNameChange(before, typed), field);
        QCOMPARE(model->editedName(), field);
        QCOMPARE(model->editedEmoji(), emoji);
        QVERIFY(!model->awaitingEmojiSelection());
    }

    void saveDisabledWhileBlankOrUnchanged()
    {
        SettingsWorld world;
        world.select(world.localId);
        auto model = world.makeModel();
        model->beginRename();
        QVERIFY(model->isSaveDisabled()); // unchanged
        model->handleNameChange(model->editedName(), QStringLiteral("   "));
        QVERIFY(model->isSaveDisabled());
        // saveName() checks for itself and does not rely on the button being disabled: a call with
        // a blank name leaves the editor open and the board as it was.
        model->saveName();
        QVERIFY(model->isEditingName()); // a blank name saves nothing
        QCOMPARE(model->board().name, QStringLiteral("Notes"));
    }

    void savingStoresTheComposedName()
    {
        SettingsWorld world;
        world.select(world.localId);
        auto model = world.makeModel();
        model->beginRename();
        model->setEditedEmoji(QStringLiteral("\U0001F4DA"));
        // The spaces around the name are trimmed before it is joined to the emoji with one space,
        // so the saved name is the emoji, a space and "Reading".
        model->handleNameChange(model->editedName(), QStringLiteral("  Reading  "));
        QVERIFY(!model->isSaveDisabled());
        model->saveName();

        const QString saved = QStringLiteral("\U0001F4DA Reading");
        QVERIFY(!model->isEditingName());
        QCOMPARE(world.vm().selectedBoard().name, saved);
        QCOMPARE(world.vm().board(world.localId)->name, saved);
        // The store must still hold two boards: saving updates the existing record and adds none.
        QTRY_COMPARE(LocalDataService::fetchBoards(world.context()).size(), 2);
        const QList<Board> stored = LocalDataService::fetchBoards(world.context());
        QVERIFY(std::any_of(stored.cbegin(), stored.cend(), [&](const Board& b) { return b.name == saved; }));
        // After saving, the editor's values are taken from the stored name again, split into emoji
        // and text, so the emoji does not show up in the field.
        QCOMPARE(model->editedName(), QStringLiteral("Reading"));

        // Clearing the emoji enables Save; cancel brings the stored name back.
        model->beginRename();
        // A changed emoji alone counts as a change; the text is still "Reading" here.
        model->setEditedEmoji(std::nullopt);
        QVERIFY(!model->isSaveDisabled());
        model->cancelRename();
        QCOMPARE(model->editedEmoji(), Emoji(QStringLiteral("\U0001F4DA")));
    }

    // A rename the service refuses is told; the board keeps the name the
    // service has, here and in the store, and the editor opens again with
    // the name typed.
    void refusedCloudRenameIsToldAndTheTypedNameKept()
    {
        SettingsWorld world;
        world.select(world.cloudId);
        auto model = world.makeModel();
        world.service.setOutage(true);
        model->beginRename();
        model->handleNameChange(model->editedName(), QStringLiteral("Crew"));
        model->saveName();
        // The toast comes after the refusal has been handled, so the checks below need no waiting
        // of their own.
        QTRY_VERIFY_WITH_TIMEOUT(world.lastToastType() == std::optional(ToastType::Error), 10000);
        QVERIFY2(world.lastToast().startsWith(QStringLiteral("Couldn't rename the board. ")),
                 qPrintable(world.lastToast()));
        QCOMPARE(world.vm().board(world.cloudId)->name, QStringLiteral("Team"));
        QCOMPARE(model->board().name, QStringLiteral("Team"));
        QVERIFY(model->isEditingName());
        QCOMPARE(model->editedName(), QStringLiteral("Crew"));
        const QList<Board> stored = LocalDataService::fetchBoards(world.context());
        QVERIFY(std::none_of(stored.cbegin(), stored.cend(), [](const Board& b) { return b.name == QStringLiteral("Crew"); }));

        // Once the service answers again, the same Save goes through.
        world.service.setOutage(false);
        // No new beginRename() or typing is needed: the editor was opened again with "Crew" still
        // in it, and saving uses that.
        model->saveName();
        QTRY_COMPARE_WITH_TIMEOUT(world.service.boardName(world.cloudId), std::optional<QString>(QStringLiteral("Crew")), 10000);
        // The service holds the name before its answer is here.
        QTRY_VERIFY_WITH_TIMEOUT(!model->isSavingName(), 10000);
        QCOMPARE(world.vm().board(world.cloudId)->name, QStringLiteral("Crew"));
        QVERIFY(!model->isEditingName());
    }

    // Another member renames the board while a rename waits for its answer,
    // and a sync brings that name here; the service then refuses the
    // rename. Only the rename is taken back: the newer name stays in the
    // window and the store, which keep every other field as the sync left
    // it, so a start in between shows the newer name too.
    void refusedRenameLeavesANewerNameInPlace()
    {
        SettingsWorld world;
        world.select(world.cloudId);
        auto model = world.makeModel();
        saveRenameTheServiceWillRefuse(world, *model);

        const QString newer = QStringLiteral("Newer");
        world.service.renameBoard(world.cloudId, newer);
        const Item meanwhile = EngineHarness::makeItem(world.cloudId, QStringLiteral("Added meanwhile"), true);
        world.service.putItem(world.cloudId, LocalItem::fromItem(meanwhile).toRemoteItem());
        // The sync runs to its end while the PATCH is still held, so the newer name reaches the
        // engine and the store before the refusal does.
        QVERIFY(QCoro::waitFor(world.vm().syncBoard(world.vm().selectedBoard(), world.context(), false)));
        QCOMPARE(world.vm().selectedBoard().name, newer);
        // The revision is read after the sync and before the refusal. Putting back a whole copy of
        // the board from the start of the rename would undo it, which the checks on the name alone
        // would not show.
        const qint64 revision = world.vm().selectedBoard().revision;
        world.service.http().releaseHeldAnswers();
        QTRY_VERIFY_WITH_TIMEOUT(world.lastToastType() == std::optional(ToastType::Error), 10000);
        QVERIFY2(world.lastToast().startsWith(QStringLiteral("Couldn't rename the board. ")), qPrintable(world.lastToast()));

        QCOMPARE(world.service.boardName(world.cloudId), std::optional(newer));
        QCOMPARE(world.vm().board(world.cloudId)->name, newer);
        QCOMPARE(world.vm().selectedBoard().name, newer);
        const QList<Board> stored = LocalDataService::fetchBoards(world.context());
        const auto team = std::find_if(stored.cbegin(), stored.cend(), [&](const Board& b) { return b.id == world.cloudId; });
        QVERIFY(team != stored.cend());
        QCOMPARE(team->name, newer);
        QCOMPARE(team->revision, revision); // as the sync stored it, not as the rename began
        QCOMPARE(world.vm().selectedBoard().revision, revision);
    }

    // The window closes while a rename's answer is on its way, taking the
    // engine and the store with it: once the answer comes, the rename ends
    // touching neither.
    void renameOutlivingItsEngineAndStoreEnds()
    {
        SettingsWorld world;
        world.select(world.cloudId);
        auto model = world.makeModel();
        saveRenameTheServiceWillRefuse(world, *model);
        QVERIFY(model->isSavingName());
        // Both are destroyed while the answer is held, so the waiting rename has to notice that
        // they are gone when it resumes. From here on the test asks only the model, whose saving
        // flag must still fall.
        world.harness->engine.reset();
        world.harness->container.reset();
        world.service.http().releaseHeldAnswers();
        QTRY_VERIFY_WITH_TIMEOUT(!model->isSavingName(), 10000);
    }

    // A refused rename whose taking back the store refuses too: both told.
    void refusedRenameThatCannotBeTakenBackIsTold()
    {
        // Declared before the world, so it is destroyed after it: C++ destroys locals in reverse
        // order, and the world is torn down while this object still stands.
        RefusingVfs::Allowing allowing;
        SettingsWorld world;
        world.select(world.cloudId);
        auto model = world.makeModel();
        saveRenameTheServiceWillRefuse(world, *model);
        // The store starts refusing only once the PATCH is in flight. What the rename wrote before
        // then went through, so the write that fails is the one that takes the name back.
        RefusingVfs::refuse(RefusingVfs::Refusal::diskFull);
        world.service.http().releaseHeldAnswers();
        QTRY_VERIFY_WITH_TIMEOUT(world.lastToastType() == std::optional(ToastType::Error), 10000);
        RefusingVfs::allow();
        QVERIFY2(world.lastToast().startsWith(QStringLiteral("Couldn't rename the board. ")), qPrintable(world.lastToast()));
        // Both failures share one toast: it begins with the refused rename, and the store's
        // refusal follows in the same text.
        QVERIFY2(world.lastToast().contains(QStringLiteral("The old name could not be stored again: ")),
                 qPrintable(world.lastToast()));
        // The engine shows the old name again even though the store would not take it.
        QCOMPARE(world.vm().board(world.cloudId)->name, QStringLiteral("Team"));
    }

    // A rename or a new emoji the store refuses: told, the old name shown
    // and stored, and the editor holding what was typed.
    void refusedLocalRenameIsToldAndTheTypedNameKept_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<std::optional<QString>>("emoji");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refused");
        // The kind of refusal travels through the table as an int and is cast back to the enum in
        // the test.
        const auto full = int(RefusingVfs::Refusal::diskFull);
        const auto readOnly = int(RefusingVfs::Refusal::readOnly);
        const std::optional<QString> books = QStringLiteral("\U0001F4DA");
        QTest::newRow("name, full disk") << full << std::optional<QString>() << QStringLiteral("Reading")
                                         << QStringLiteral("Reading");
        // The emoji rows type the name the board already has, so the emoji is the only change, and
        // the refused name is the emoji followed by "Notes".
        QTest::newRow("emoji, full disk") << full << books << QStringLiteral("Notes")
                                          << QStringLiteral("\U0001F4DA Notes");
        QTest::newRow("name, read-only store") << readOnly << std::optional<QString>() << QStringLiteral("Reading")
                                               << QStringLiteral("Reading");
        QTest::newRow("emoji, read-only store") << readOnly << books << QStringLiteral("Notes")
                                                << QStringLiteral("\U0001F4DA Notes");
    }

    void refusedLocalRenameIsToldAndTheTypedNameKept()
    {
        QFETCH(int, refusal);
        QFETCH(std::optional<QString>, emoji);
        QFETCH(QString, typed);
        QFETCH(QString, refused);
        RefusingVfs::Allowing allowing;
        SettingsWorld world;
        world.select(world.localId);
        auto model = world.makeModel();
        model->beginRename();
        model->setEditedEmoji(emoji);
        model->handleNameChange(model->editedName(), typed);
        // The store refuses only during saveName(). A local save does its writing before that call
        // returns, which is why the toast can be checked below without waiting.
        RefusingVfs::refuse(RefusingVfs::Refusal(refusal));
        model->saveName();
        RefusingVfs::allow();

        QCOMPARE(world.lastToastType(), std::optional(ToastType::Error));
        QVERIFY2(world.lastToast().startsWith(QStringLiteral("Couldn't rename the board. ")), qPrintable(world.lastToast()));
        // The whole log is searched, because a success toast shown before the error would not be
        // seen in the last one.
        QVERIFY(std::none_of(world.toastLog.cbegin(), world.toastLog.cend(),
                             [](const Toast& toast) { return toast.type == ToastType::Success; }));
        QCOMPARE(world.vm().selectedBoard().name, QStringLiteral("Notes"));
        QCOMPARE(world.vm().board(world.localId)->name, QStringLiteral("Notes"));
        QVERIFY(model->isEditingName());
        // composedName() covers text and emoji together, so one comparison shows that neither was
        // lost with the refusal.
        QCOMPARE(model->composedName(), refused);
        const QList<Board> stored = LocalDataService::fetchBoards(world.context());
        QVERIFY(std::any_of(stored.cbegin(), stored.cend(), [](const Board& b) { return b.name == QStringLiteral("Notes"); }));
        QVERIFY(std::none_of(stored.cbegin(), stored.cend(), [&](const Board& b) { return b.name == refused; }));

        // With room again, the same Save stores it.
        model->saveName();
        QCOMPARE(world.vm().board(world.localId)->name, refused);
        QVERIFY(!model->isEditingName());
        const QList<Board> after = LocalDataService::fetchBoards(world.context());
        QVERIFY(std::any_of(after.cbegin(), after.cend(), [&](const Board& b) { return b.name == refused; }));
    }

    // There is one quick capture board at most, shared by all boards' settings. Switching it off
    // for a board that does not hold the role must leave the holder alone; for the holder it
    // leaves no board chosen.
    void quickCaptureSwitchOffOnlyClearsItsOwnBoard()
    {
        SettingsWorld world;
        world.select(world.localId);
        auto model = world.makeModel();
        world.vm().setQuickCaptureBoard(world.vm().board(world.cloudId));
        model->setQuickCaptureBoard(false);
        QCOMPARE(world.vm().quickCaptureBoardId(), std::optional(world.cloudId));
        model->setQuickCaptureBoard(true);
        QVERIFY(model->isQuickCaptureBoard());
        model->setQuickCaptureBoard(false);
        QCOMPARE(world.vm().quickCaptureBoardId(), std::nullopt);
    }

    // ---- Members ------------------------------------------------------------------

    void memberRemoval_data()
    {
        QTest::addColumn<ServiceOutcome>("outcome");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("memberGone");
        QTest::newRow("removed") << ServiceOutcome::accepted << QStringLiteral("Removed bob@example.com") << true;
        QTest::newRow("refused") << ServiceOutcome::failed << ItemWorld::serviceMessage << false;
        // Revoked access: the engine's notice only.
        QTest::newRow("revoked") << ServiceOutcome::denied << ItemWorld::revokedNotice << false;
    }
    void memberRemoval()
    {
        QFETCH(ServiceOutcome, outcome);
        QFETCH(QString, toast);
        QFETCH(bool, memberGone);

        SettingsWorld world;
        const QUuid bob = world.addBobToTeam();
        auto model = world.showLoaded(world.cloudId);
        QCOMPARE(model->boardUsers().size(), 2);
        // Toasts from loading are thrown away, so the count of one further down belongs to the
        // removal.
        world.toastLog.clear();

        const BoardUser bobMember = model->sortedUsers().last();
        QCOMPARE(bobMember.userId, bob);
        model->presentMemberRemovalDialog(bobMember);
        QVERIFY(model->showRemoveMemberDialog());
        world.prepare(outcome, "DELETE", world.boardPath(world.cloudId) + QStringLiteral("/users"));
        // The task is kept and not awaited yet, so the state in the middle of the removal can be
        // checked: dialog closed, Bob marked as being removed.
        auto removal = model->confirmMemberRemoval();
        QVERIFY(!model->showRemoveMemberDialog()); // the dialog closes before the removal runs
        QCOMPARE(model->removalInProgressUserId(), std::optional(bob));
        // While it runs, no other removal dialog opens.
        model->presentMemberRemovalDialog(model->sortedUsers().first());
        QVERIFY(!model->showRemoveMemberDialog());
        QCoro::waitFor(std::move(removal));

        // Exactly one toast in each case. With revoked access this shows that the model adds no
        // message to the engine's notice.
        QCOMPARE(world.toastLog.size(), 1);
        QCOMPARE(world.lastToast(), toast);
        QCOMPARE(world.lastToastType(),
                 std::optional(outcome == ServiceOutcome::accepted ? ToastType::Success
                               : outcome == ServiceOutcome::failed ? ToastType::Error
                                                                   : ToastType::Info));
        QVERIFY(!model->removalInProgressUserId());
        // When access is revoked, the board itself leaves the engine, so that is checked instead
        // of the member list, and memberGone goes unread for that row.
        if (outcome != ServiceOutcome::denied) {
            const bool listed = std::any_of(model->boardUsers().cbegin(), model->boardUsers().cend(),
                                            [&](const BoardUser& user) { return user.userId == bob; });
            QCOMPARE(listed, !memberGone);
        } else {
            QVERIFY(!world.vm().board(world.cloudId));
        }
    }

    void failedTransfer_data()
    {
        QTest::addColumn<ServiceOutcome>("outcome");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused") << ServiceOutcome::failed << ItemWorld::serviceMessage;
        QTest::newRow("revoked") << ServiceOutcome::denied << ItemWorld::revokedNotice;
    }
    // A transfer that fails is told once: a refusal with the service's message, revoked access
    // with the engine's notice alone.
    void failedTransfer()
    {
        QFETCH(ServiceOutcome, outcome);
        QFETCH(QString, toast);
        SettingsWorld world;
        world.addBobToTeam();
        auto model = world.showLoaded(world.cloudId);
        world.toastLog.clear();
        world.prepare(outcome, "POST", world.boardPath(world.cloudId) + QStringLiteral("/users/transfer-ownership"));
        QCoro::waitFor(model->changeOwnership(model->sortedUsers().last(), world.cloudId));
        QCOMPARE(world.toastLog.size(), 1);
        QCOMPARE(world.lastToast(), toast);
    }

    // ---- Confirmations and board switches ------------------------------------------

    void confirmationsOpenAcrossABoardSwitchActOnNothing()
    {
        SettingsWorld world;
        world.addBobToTeam();
        auto model = world.showLoaded(world.cloudId);
        QSignalSpy switched(model.get(), &BoardSettingsModel::boardSwitched);
        const BoardUser bobMember = model->sortedUsers().last();
        model->presentMemberRemovalDialog(bobMember);
        // The baseline is taken before the switch. The target is a local board, so neither the
        // switch nor the stale confirmations may add a request.
        const qsizetype requestsBefore = world.service.http().requests().size();

        world.select(world.localId);
        QCOMPARE(switched.size(), 1);
        QVERIFY(!model->showRemoveMemberDialog());
        // The switch closed the dialog, so confirming now finds no removal to carry out. The calls
        // below name the board they were confirmed for, which no longer matches the one shown.
        QCoro::waitFor(model->confirmMemberRemoval());
        // Transfer, archive and delete confirmed for the previous board do nothing.
        QCoro::waitFor(model->changeOwnership(bobMember, world.cloudId));
        model->archiveBoard(world.cloudId);
        model->deleteBoard(world.cloudId);
        // Archiving and deleting are started without a task to await, so a short wait gives an
        // unwanted effect time to appear before the checks.
        QTest::qWait(100);
        QCOMPARE(world.service.http().requests().size(), requestsBefore);
        QVERIFY(world.vm().board(world.cloudId)->isActive);
        QVERIFY(world.vm().board(world.localId));
    }

    void lastBoardIsNeverDeleted()
    {
        SettingsWorld world;
        world.select(world.localId);
        auto model = world.makeModel();
        // Archived boards count too: two boards, so deleting is allowed.
        QCOMPARE(model->boardCount(), 2);
        model->deleteBoard(world.localId);
        QTRY_VERIFY(!world.vm().board(world.localId));
        QCOMPARE(model->boardCount(), 1);
        // Now the cloud board is the only one left, and the same call that removed the local board
        // must be turned down.
        world.select(world.cloudId);
        model->deleteBoard(world.cloudId);
        QTest::qWait(100);
        QVERIFY(world.vm().board(world.cloudId));
        // The log covers the whole test, so it shows two things: the refused deletion asked the
        // service nothing, and deleting the local board sent no DELETE either.
        const QList<RecordedRequest> requests = world.service.http().requests();
        QVERIFY(std::none_of(requests.cbegin(), requests.cend(),
                             [](const RecordedRequest& request) { return request.method == "DELETE"; }));
    }

    void archivingGoesThroughTheEngine()
    {
        SettingsWorld world;
        world.select(world.localId);
        auto model = world.makeModel();
        // The rename is opened first so that archiving has an editor to close; without it the
        // checks at the end would hold trivially.
        model->beginRename();
        model->archiveBoard(world.localId);
        QTRY_VERIFY(!world.vm().board(world.localId)->isActive);
        // An archived board cannot be renamed.
        QVERIFY(!model->isEditingName());
        QVERIFY(!model->showsNameEditor());
    }
};

QTEST_MAIN(BoardSettingsModelTest)
#include "BoardSettingsModelTest.moc"
