/*
 * Runs the quick capture's view model, and the composer widget that shows it, through submits that
 * succeed, fail or are ignored. Most cases script the model's surroundings with Engine, plain
 * fields behind closures: a case sets a field, acts on the model and reads the result from the
 * model, a signal spy or Engine's list of adds. One case uses a real board view model with refused
 * writes instead, to follow an item through a retry. Adds are coroutines, so a case waits for a
 * signal or for isSubmitting to drop before it compares. Composer cases that change the engine
 * call refreshState, since plain fields announce nothing.
 */
#include "app/QuickCaptureComposer.h"
#include "app/QuickCaptureViewModel.h"
#include "persistence/AppNotifications.h"
#include "text/EditorView.h"
#include "text/MarkdownTextEditor.h"
#include "ui/Animations.h"
#include "ui/ElidedLabel.h"

#include "boards/ItemWorld.h"
#include "support/FadeFrames.h"
#include "support/RefusingVfs.h"

#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <qcorosignal.h>
#include <qcorotimer.h>

using namespace pellor;
using namespace pellor::test;

namespace {

// Sets an id and the order; the remaining fields keep their defaults, as the next order is worked
// out from the orders alone.
Item itemWithOrder(qint64 order)
{
    Item item;
    item.id = QUuid::createUuid();
    item.order = order;
    return item;
}

User user(const QString& email)
{
    User user;
    user.id = QUuid::createUuid();
    user.email = email;
    return user;
}

// The engine's side of the quick capture, scripted: a board that may be
// chosen and loaded, and an add that can be held open and can fail.
struct Engine {
    // Kept apart from boardId so that a board can be chosen but not loaded: an id with no board is
    // the loading state.
    std::optional<Board> board;
    std::optional<QUuid> boardId;
    std::optional<User> profile;
    std::optional<User> signedIn;
    // Holds what was passed to addItem, failed adds included, so its size counts attempts and not
    // successes.
    QList<Item> added;
    bool keeps = true;
    int holdMs = 0;
    QTimer* gate = nullptr; // when set, the add answers once it fires

    // The closures capture this and read the fields when called, so a change made after the model
    // is built is still seen. The Engine must therefore stay in place and outlive the model; the
    // cases declare it first.
    QuickCaptureViewModel::Dependencies dependencies()
    {
        QuickCaptureViewModel::Dependencies deps;
        deps.board = [this] { return board; };
        deps.boardId = [this] { return boardId; };
        deps.profile = [this] { return profile; };
        deps.signedIn = [this] { return signedIn; };
        // A coroutine lambda reaches its captures through the closure object, not through its own
        // frame, so the stored function has to live until a suspended add has finished.
        deps.addItem = [this](Item item, Board) -> QCoro::Task<bool> {
            // Recorded before the first suspension, so a case can count the add while it is still
            // held open.
            added << item;
            if (holdMs > 0) {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(holdMs);
                co_await timer;
            }
            // The gate has not been started when the add gets here, so the wait is for its timeout
            // signal rather than for a running timer.
            if (gate)
                co_await qCoro(gate, &QTimer::timeout);
            // Read after the waits, so the answer is the value keeps has when the add ends.
            co_return keeps;
        };
        return deps;
    }

    // Sets board and boardId to the same fresh id, which takes the model straight to the editor
    // state. A second call would choose a different board.
    void choose(const QList<Item>& items = {})
    {
        Board chosen;
        chosen.id = QUuid::createUuid();
        chosen.name = QStringLiteral("Errands");
        chosen.items = items;
        board = chosen;
        boardId = chosen.id;
    }
};

} // namespace

class QuickCaptureViewModelTest : public QObject {
    Q_OBJECT

private slots:
    // These views are checked at rest; motion has tests of its own.
    void initTestCase() { pellor::Animations::setEnabled(false); }

    void threeStates();
    void itemFromTheSubmittedText_data();
    void itemFromTheSubmittedText();
    void creatorAndAuthorFallBack();
    void blankOrBoardlessSubmitsAreIgnored();
    void secondSubmitWhileAddingIsIgnored();
    void failedAddKeepsTheDraft();
    void draftKeptIsSavedAgainAsTheSameItem();
    void cancelClearsTheDraftAndRefocuses();
    void composerShowsTheStateAndCoversTheEditorWhileSaving();
    void savingLayerFadesInAndOut();
    void headerShowsTheBoardNameOnTheFirstOpen();
    void noBoardHintsShowWhole();
};

// No refreshState between the steps: state() has to follow the dependencies by itself.
void QuickCaptureViewModelTest::threeStates()
{
    Engine engine;
    QuickCaptureViewModel model(engine.dependencies());
    QCOMPARE(model.state(), QuickCaptureViewModel::State::NoBoard);
    engine.boardId = QUuid::createUuid();
    QCOMPARE(model.state(), QuickCaptureViewModel::State::Loading);
    engine.choose();
    QCOMPARE(model.state(), QuickCaptureViewModel::State::Editor);
}

// Qt Test runs itemFromTheSubmittedText once for each row here. The new order is the highest one
// plus one, wherever that stands in the list: 3, 9, 4 gives 10. An empty board counts as a highest
// of 0, so it gives 1, the same as a board whose one item has order 0.
void QuickCaptureViewModelTest::itemFromTheSubmittedText_data()
{
    QTest::addColumn<QList<qint64>>("orders");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("empty board") << QList<qint64>{} << qint64(1);
    QTest::newRow("highest plus one") << QList<qint64>{3, 9, 4} << qint64(10);
    QTest::newRow("zero orders") << QList<qint64>{0} << qint64(1);
}

void QuickCaptureViewModelTest::itemFromTheSubmittedText()
{
    QFETCH(QList<qint64>, orders);
    QFETCH(qint64, expected);
    QList<Item> items;
    for (qint64 order : orders)
        items << itemWithOrder(order);
    Engine engine;
    engine.choose(items);
    engine.profile = user(QStringLiteral("me@example.com"));
    QuickCaptureViewModel model(engine.dependencies());
    QSignalSpy dismissed(&model, &QuickCaptureViewModel::dismissRequested);
    // The draft is set as well as submitted, so that finding it empty later shows that a
    // successful add clears it.
    model.setDraft(QStringLiteral("  buy milk\n"));
    model.submit(QStringLiteral("  buy milk\n"));

    QTRY_COMPARE(dismissed.count(), 1);
    QCOMPARE(engine.added.size(), 1);
    // A reference into the engine's list, which stays valid because nothing more is added in this
    // case.
    const Item& item = engine.added.first();
    // Leading spaces and the trailing newline are trimmed, while the spaces between words stay.
    QCOMPARE(item.content, QStringLiteral("buy milk"));
    QCOMPARE(item.status, ItemStatus::todo);
    QCOMPARE(item.order, expected);
    QCOMPARE(item.boardId, engine.board->id);
    QCOMPARE(item.revision, qint64(0));
    QVERIFY(!item.didSync);
    QVERIFY(!item.assignee);
    QVERIFY(!item.id.isNull());
    QVERIFY(item.createdAt.isValid() && item.updatedAt.isValid());
    QCOMPARE(model.draft(), QString());
    QVERIFY(!model.isSubmitting());
    QVERIFY(!model.focusesEditorOnAppear());
}

// Calls makeItem directly, without a model. The profile wins over the signed-in user, and both
// fields come from the same user, so an item does not mix one user's id with the other's email.
void QuickCaptureViewModelTest::creatorAndAuthorFallBack()
{
    Board board;
    board.id = QUuid::createUuid();
    const User profile = user(QStringLiteral("profile@example.com"));
    const User signedIn = user(QStringLiteral("signed@example.com"));

    Item item = QuickCaptureViewModel::makeItem(QStringLiteral("x"), board, profile, signedIn);
    QCOMPARE(item.createdBy, profile.id);
    QCOMPARE(item.author, std::optional<QString>(profile.email));

    item = QuickCaptureViewModel::makeItem(QStringLiteral("x"), board, std::nullopt, signedIn);
    QCOMPARE(item.createdBy, signedIn.id);
    QCOMPARE(item.author, std::optional<QString>(signedIn.email));

    // With neither user known, the item still gets a creator id that is not null, but no author.
    item = QuickCaptureViewModel::makeItem(QStringLiteral("x"), board, std::nullopt, std::nullopt);
    QVERIFY(!item.createdBy.isNull());
    QVERIFY(!item.author);
}

// The first submit has text but no board, the second a board but nothing except whitespace.
// Neither may touch the draft, or the user would lose text that was not saved.
void QuickCaptureViewModelTest::blankOrBoardlessSubmitsAreIgnored()
{
    Engine engine;
    QuickCaptureViewModel model(engine.dependencies());
    model.setDraft(QStringLiteral("text"));
    model.submit(QStringLiteral("text"));
    engine.choose();
    model.submit(QStringLiteral(" \n "));
    // Gives the event loop a turn, so an add started late would be in the list before it is
    // checked.
    QTest::qWait(10);
    QVERIFY(engine.added.isEmpty());
    QVERIFY(!model.isSubmitting());
    QCOMPARE(model.draft(), QStringLiteral("text"));
}

void QuickCaptureViewModelTest::secondSubmitWhileAddingIsIgnored()
{
    Engine engine;
    engine.choose();
    // Keeps the first add open while the second submit is made; with an add that answered at once,
    // there would be nothing to overlap.
    engine.holdMs = 50;
    QuickCaptureViewModel model(engine.dependencies());
    QSignalSpy dismissed(&model, &QuickCaptureViewModel::dismissRequested);
    model.submit(QStringLiteral("first"));
    // Checked without waiting: the flag must be up by the time submit returns, as it is what holds
    // off the second one.
    QVERIFY(model.isSubmitting());
    model.submit(QStringLiteral("second"));
    QTRY_COMPARE(dismissed.count(), 1);
    QCOMPARE(engine.added.size(), 1);
    QCOMPARE(engine.added.first().content, QStringLiteral("first"));
}

void QuickCaptureViewModelTest::failedAddKeepsTheDraft()
{
    Engine engine;
    engine.choose();
    engine.keeps = false;
    QuickCaptureViewModel model(engine.dependencies());
    QSignalSpy dismissed(&model, &QuickCaptureViewModel::dismissRequested);
    QSignalSpy submitting(&model, &QuickCaptureViewModel::submittingChanged);
    model.setDraft(QStringLiteral("keep me"));
    model.submit(QStringLiteral("keep me"));
    // The signal fires once when the add starts and once when it ends, so a count of 2 means the
    // failure has come back and the checks below are not early.
    QTRY_COMPARE(submitting.count(), 2);
    QVERIFY(!model.isSubmitting());
    QCOMPARE(model.draft(), QStringLiteral("keep me"));
    QCOMPARE(dismissed.count(), 0);
}

// The store refuses a new item, so nothing is sent: the text stays.
// Submitted again, edited, it is one item; cancelled, the next text is a
// new one.
void QuickCaptureViewModelTest::draftKeptIsSavedAgainAsTheSameItem()
{
    test::RefusingVfs::Allowing allowing;
    ItemWorld world;
    world.vm().setQuickCaptureBoard(world.vm().board(world.cloudId));
    QuickCaptureViewModel::Dependencies deps;
    // Just the board and the add are supplied; boardId, profile and signedIn stay at their
    // defaults.
    deps.board = [&] { return world.vm().quickCaptureBoard(); };
    deps.addItem = [&](Item item, Board board) -> QCoro::Task<bool> {
        co_return co_await world.vm().addItem(std::move(item), std::move(board), world.context());
    };
    QuickCaptureViewModel model(std::move(deps));
    QSignalSpy dismissed(&model, &QuickCaptureViewModel::dismissRequested);

    // The store refuses the add: nothing goes to the service.
    const auto submitOnAFullDisk = [&](const QString& text) {
        // Writes are refused until isSubmitting has dropped, so the whole attempt runs against the
        // full disk and whatever follows the helper finds room again.
        test::RefusingVfs::refuse();
        model.setDraft(text);
        model.submit(model.draft());
        QTRY_VERIFY_WITH_TIMEOUT(!model.isSubmitting(), 10000);
        test::RefusingVfs::allow();
    };
    submitOnAFullDisk(QStringLiteral("Call the plumber"));
    QCOMPARE(dismissed.count(), 0);
    QCOMPARE(model.draft(), QStringLiteral("Call the plumber"));
    QVERIFY(world.service.items(world.cloudId).isEmpty());

    model.setDraft(QStringLiteral("Call the plumber at 9"));
    model.submit(model.draft());
    QTRY_COMPARE_WITH_TIMEOUT(dismissed.count(), 1, 10000);
    // One item on the service and one on the local board, with the edited text: the retry must not
    // leave the refused version beside it.
    const QList<RemoteItem> onService = world.service.items(world.cloudId);
    QCOMPARE(onService.size(), 1);
    QCOMPARE(onService.first().content, QStringLiteral("Call the plumber at 9"));
    QCOMPARE(world.vm().board(world.cloudId)->items.size(), 1);

    // A refused text that is cancelled takes its identity with it.
    submitOnAFullDisk(QStringLiteral("Water the plants"));
    model.resetDraft();
    model.setDraft(QStringLiteral("Buy stamps"));
    model.submit(model.draft());
    QTRY_COMPARE_WITH_TIMEOUT(dismissed.count(), 2, 10000);
    // The plumber and the stamps. The refused "Water the plants" was cancelled and must not turn
    // up as a third.
    QCOMPARE(world.service.items(world.cloudId).size(), 2);
}

void QuickCaptureViewModelTest::cancelClearsTheDraftAndRefocuses()
{
    Engine engine;
    engine.choose();
    QuickCaptureViewModel model(engine.dependencies());
    // A successful submit comes first because it turns focusesEditorOnAppear off; the final check
    // then sees resetDraft turn it on again.
    model.submit(QStringLiteral("done"));
    QTRY_VERIFY(!model.isSubmitting());
    QVERIFY(!model.focusesEditorOnAppear());
    model.setDraft(QStringLiteral("draft"));
    model.resetDraft();
    QCOMPARE(model.draft(), QString());
    QVERIFY(model.focusesEditorOnAppear());
}

void QuickCaptureViewModelTest::composerShowsTheStateAndCoversTheEditorWhileSaving()
{
    Engine engine;
    // Long enough for the saving layer to be seen before the add answers.
    engine.holdMs = 50;
    AppNotifications notifications;
    QuickCaptureViewModel model(engine.dependencies());
    QuickCaptureComposer composer(model, notifications);
    composer.show();
    QCOMPARE(composer.currentPage(), composer.noBoardPage());
    engine.boardId = QUuid::createUuid();
    model.refreshState();
    QCOMPARE(composer.currentPage(), composer.loadingPage());
    engine.choose();
    model.refreshState();
    QCOMPARE(composer.currentPage(), composer.editorPage());

    // The draft shows in the editor, what is typed there becomes the draft,
    // and Ctrl+S (the save request) submits it.
    model.setDraft(QStringLiteral("from the"));
    QCOMPARE(composer.editor()->text(), QStringLiteral("from the"));
    // Typed keys go in at the caret, so it is moved behind the existing text; otherwise " tray"
    // could land elsewhere.
    composer.editor()->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(composer.editor()->textView(), QStringLiteral(" tray"));
    QCOMPARE(model.draft(), QStringLiteral("from the tray"));
    // The checks below do not wait, so the request has to reach the model and cover the editor
    // before post returns.
    notifications.post(AppNotification::requestEditorSave);
    QVERIFY(model.isSubmitting());
    QVERIFY(composer.savingOverlay()->isVisible());
    QVERIFY(!composer.editor()->isEnabled());
    QTRY_VERIFY(!model.isSubmitting());
    QVERIFY(!composer.savingOverlay()->isVisible());
    QCOMPARE(composer.editor()->text(), QString());
    QCOMPARE(engine.added.size(), 1);
}

// "Saving…" comes over the editor and goes again with a fade of 0.2 s; the
// frames part-way show it half there. A failed add leaves the panel open,
// so the fade out is seen too.
void QuickCaptureViewModelTest::savingLayerFadesInAndOut()
{
    Animations::setEnabled(true);
    // A guard rather than a last line, because a failed QVERIFY returns early and would leave
    // motion on for the cases that follow.
    const auto motionOff = qScopeGuard([] { Animations::setEnabled(false); });
    Engine engine;
    QTimer gate;
    gate.setSingleShot(true);
    // The gate is not started until the frames of the fade in are taken, so the add cannot end in
    // the middle of them.
    engine.gate = &gate;
    engine.keeps = false;
    engine.choose();
    AppNotifications notifications;
    QuickCaptureViewModel model(engine.dependencies());
    model.refreshState();
    QuickCaptureComposer composer(model, notifications);
    composer.resize(QuickCaptureComposer::panelWidth, composer.sizeHint().height());
    composer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&composer));
    QWidget* saving = composer.savingOverlay();
    QTest::keyClicks(composer.editor()->textView(), QStringLiteral("milk"));

    notifications.post(AppNotification::requestEditorSave);
    QVERIFY(model.isSubmitting());
    QVERIFY(saving->isVisible());
    // With no fade running this compares 0 with the set duration, which fails the case instead of
    // dereferencing null.
    QCOMPARE(runningFade(saving) ? runningFade(saving)->duration() : 0, QuickCaptureComposer::savingMotion().durationMs);
    QVERIFY(holdFade(saving, 0));
    const QImage start = composer.grab().toImage();
    // 100 ms is half of the 200 ms fade, so this frame should lie between the one at 0 and the
    // fully covered one.
    QVERIFY(holdFade(saving, 100));
    const QImage middle = composer.grab().toImage();
    resumeFade(saving);
    // The layer loses its graphics effect when the fade ends, which marks the moment the covered
    // frame can be taken.
    QTRY_VERIFY(!saving->graphicsEffect());
    const QImage covered = composer.grab().toImage();
    QVERIFY(isPartWay(start, middle, covered));

    // Held as soon as the add has answered, before the fade out runs on.
    QSignalSpy answered(&model, &QuickCaptureViewModel::submittingChanged);
    // A timeout of 0 fires on the next turn of the event loop. The spy is made first and wait()
    // runs that loop, so the answer cannot slip past it.
    gate.start(0);
    QVERIFY(answered.wait());
    QVERIFY(!model.isSubmitting());
    QVERIFY(holdFade(saving, 100));
    const QImage leaving = composer.grab().toImage();
    resumeFade(saving);
    QTRY_VERIFY(!saving->isVisible());
    // The same test backwards: covered is now the start, and a fresh grab without the layer is the
    // end.
    QVERIFY(isPartWay(covered, leaving, composer.grab().toImage()));
}

// The tray's panel: made hidden, then sized to its content and shown.
struct Panel {
    // Parent of the composer, which is destroyed with it. The model and the notifications are held
    // elsewhere and must outlive the panel.
    QWidget window;
    QuickCaptureComposer* composer;

    Panel(QuickCaptureViewModel& model, AppNotifications& notifications)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        composer = new QuickCaptureComposer(model, notifications, &window);
        layout->addWidget(composer);
    }
    bool open()
    {
        // Takes the size from the content as it is now, so text set while the panel was hidden has
        // to count already.
        window.adjustSize();
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

void QuickCaptureViewModelTest::headerShowsTheBoardNameOnTheFirstOpen()
{
    Engine engine;
    AppNotifications notifications;
    QuickCaptureViewModel model(engine.dependencies());
    Panel panel(model, notifications);
    // The board is chosen while the panel is closed, before its first open.
    engine.choose();
    engine.board->name = QStringLiteral("Launch plan for spring");
    model.refreshState();
    QVERIFY(panel.open());
    // The same label is read through all three steps, so it has to survive closing and reopening.
    ElidedLabel* name = panel.composer->boardNameLabel();
    QCOMPARE(name->shownText(), QStringLiteral("LAUNCH PLAN FOR SPRING"));

    // Closed, another board chosen, opened again.
    panel.window.hide();
    engine.board->name = QStringLiteral("Groceries");
    model.refreshState();
    QVERIFY(panel.open());
    QCOMPARE(name->shownText(), QStringLiteral("GROCERIES"));

    // A name too long for the line is cut in its middle, keeping both ends.
    engine.board->name = QStringLiteral("A very long board name that goes on and on past the panel's edge for sure");
    model.refreshState();
    const QString shown = name->shownText();
    QVERIFY2(shown.startsWith(u"A VERY") && shown.endsWith(u"SURE") && shown.contains(u'…'), qPrintable(shown));
}

void QuickCaptureViewModelTest::noBoardHintsShowWhole()
{
    Engine engine;
    AppNotifications notifications;
    QuickCaptureViewModel model(engine.dependencies());
    Panel panel(model, notifications);
    QVERIFY(panel.open());
    const QList<QLabel*> labels = panel.composer->noBoardPage()->findChildren<QLabel*>();
    // Without this count, the loop would pass on an empty list.
    QCOMPARE(labels.size(), 3);
    for (QLabel* label : labels) {
        // Measures the text wrapped at the label's own width, with height to spare. If it needs
        // two lines of 16 pixels, the result is 32 high, and a label of 20 would cut it off.
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10'000),
                                                               Qt::TextWordWrap, label->text());
        QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(), qPrintable(label->text()));
    }
}

// Creates the QApplication the widgets need. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(QuickCaptureViewModelTest)
#include "QuickCaptureViewModelTest.moc"
