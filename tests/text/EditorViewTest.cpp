#include "persistence/AppNotifications.h"
#include "api/CompletionLatch.h"
#include "support/AwkwardTexts.h"
#include "support/PageServer.h"
#include "support/WaitUntil.h"
#include "text/EditorShadow.h"
#include "text/EditorShortcutDispatcher.h"
#include "text/EditorView.h"
#include "text/EmojiPalette.h"
#include "text/LinkMetadataService.h"
#include "text/MarkdownTextEditor.h"
#include "text/MentionChipRow.h"
#include "ui/ActionButton.h"
#include "ui/Animations.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <qcorotimer.h>

#include <chrono>
#include <memory>

using namespace pellor;
using pellor::test::PageServer;
using pellor::test::waitUntil;

namespace {

// Longer than people rest between two words.
constexpr int restMilliseconds = 600;

// Two editors in one window, as the composer and a card being edited are.
struct TwoEditors {
    AppNotifications notifications;
    QWidget window;
    EditorView* first = nullptr;
    EditorView* second = nullptr;

    explicit TwoEditors(EditorView::Options options = {})
    {
        auto* layout = new QVBoxLayout(&window);
        first = new EditorView(options, notifications, &window);
        second = new EditorView(options, notifications, &window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.resize(600, 600);
    }

    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

BoardUser member(const QString& email, const QString& name = {})
{
    BoardUser user;
    user.userId = QUuid::createUuid();
    user.email = email;
    if (!name.isEmpty())
        user.displayName = name;
    return user;
}

void focus(EditorView* editor)
{
    editor->textView()->setFocus();
    QTRY_VERIFY(editor->textView()->hasFocus());
}

// A shown, focused editor in a window of its own.
struct ShownEditor {
    AppNotifications notifications;
    EditorView editor{EditorView::Options{}, notifications};

    bool show()
    {
        editor.resize(500, 200);
        editor.show();
        QApplication::setActiveWindow(&editor);
        if (!QTest::qWaitForWindowActive(&editor))
            return false;
        focus(&editor);
        return true;
    }
};

// Link metadata answered after a fixed delay, or, while held, only once the
// test releases it (so the test, not the machine's speed, decides what
// comes first); every address asked for is kept.
struct ScriptedMetadata {
    int delayMilliseconds = 20;
    QStringList requests;
    bool held = false;
    CompletionLatch released;
    std::unique_ptr<QObject> answerer = std::make_unique<QObject>(); // a release still queued goes with it

    // Whatever is still held answers now, to an editor that is still there.
    ~ScriptedMetadata() { released.open(); }

    // Answers every held request, and every later one at once, from the
    // event loop as a page's answer comes.
    void release()
    {
        QMetaObject::invokeMethod(answerer.get(), [this] { released.open(); }, Qt::QueuedConnection);
    }

    EditorViewModel::MetadataFetch fetch()
    {
        return [this](QUrl url) -> QCoro::Task<std::optional<LinkMetadata>> {
            requests << url.toString();
            if (held)
                co_await released;
            else
                co_await QCoro::sleepFor(std::chrono::milliseconds(delayMilliseconds));
            LinkMetadata metadata;
            metadata.url = url;
            metadata.title = QStringLiteral("Example Domain");
            co_return metadata;
        };
    }
};

// Ctrl+Z until the text stops changing; the texts it went through.
QStringList undoAll(MarkdownTextEditor* view)
{
    QStringList seen{view->rawText()};
    for (int step = 0; step < 20; ++step) {
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        if (view->rawText() == seen.last())
            break;
        seen << view->rawText();
    }
    return seen;
}

} // namespace

class EditorViewTest : public QObject {
    Q_OBJECT

private slots:
    // These views are checked at rest; motion has tests of its own.
    void initTestCase() { pellor::Animations::setEnabled(false); }

    void saveRequestReachesEveryEditorThatCanSubmit();
    void escapeAndCtrlReturnReachOnlyTheFocusedEditor();
    void escapeFromElsewhereGoesToTheEditorWithCancel();
    void returnCompletesAMentionElseBreaksTheLine();
    void colonShortcutPutsThePickedEmojiWhereTheColonWas();
    void typingFollowsTheRulesButSetTextIsShownAsIs();
    void textIsReadWithoutQtRewrites();
    void counterAndButtonFollowTheText();
    void newEditorTakesFocusWithTheCaretAtTheEnd();
    void placeholderShowsWholeOnceTheEditorWidens();
    void typedLinkIsTitledOnceWhole_data();
    void typedLinkIsTitledOnceWhole();
    void pastedLinkIsTitledAtOnce();
    void pastedHalfOfASurrogatePairBecomesAReplacement_data();
    void pastedHalfOfASurrogatePairBecomesAReplacement();
    void typedAddressStaysWholeThroughRests_data();
    void typedAddressStaysWholeThroughRests();
    void typedLinkIsCompleteOnceTheCaretLeaves_data();
    void typedLinkIsCompleteOnceTheCaretLeaves();
    void undoStaysInItsDraft_data();
    void undoStaysInItsDraft();
    void undoTakesBackADeepLinkTitle_data();
    void undoTakesBackADeepLinkTitle();
    void undoGivesBackWhatWasTyped_data();
    void undoGivesBackWhatWasTyped();
    void undoGivesBackATitledLinkBare();
    void guardStaysOutOfTheText();
    void floatingShadowLiesBehindTheEditor();
};

void EditorViewTest::saveRequestReachesEveryEditorThatCanSubmit()
{
    TwoEditors editors;
    QVERIFY(editors.show());
    QSignalSpy first(editors.first, &EditorView::submitted);
    QSignalSpy second(editors.second, &EditorView::submitted);
    editors.first->setText(QStringLiteral("one"));
    editors.second->setText(QStringLiteral("two"));
    editors.notifications.post(AppNotification::requestEditorSave);
    QCOMPARE(first.count(), 1);
    QCOMPARE(second.count(), 1);

    // One that cannot submit (blank) stays quiet; the other still saves.
    editors.second->setText(QStringLiteral("  "));
    editors.notifications.post(AppNotification::requestEditorSave);
    QCOMPARE(first.count(), 2);
    QCOMPARE(second.count(), 1);
}

void EditorViewTest::escapeAndCtrlReturnReachOnlyTheFocusedEditor()
{
    EditorView::Options options;
    options.showsCancelButton = true;
    TwoEditors editors(options);
    QVERIFY(editors.show());
    editors.first->setText(QStringLiteral("one"));
    editors.second->setText(QStringLiteral("two"));
    QSignalSpy firstSubmit(editors.first, &EditorView::submitted);
    QSignalSpy secondSubmit(editors.second, &EditorView::submitted);
    QSignalSpy firstCancel(editors.first, &EditorView::cancelled);
    QSignalSpy secondCancel(editors.second, &EditorView::cancelled);

    focus(editors.second);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(secondSubmit.count(), 1);
    QCOMPARE(firstSubmit.count(), 0);

    focus(editors.first);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(firstCancel.count(), 1);
    QCOMPARE(secondCancel.count(), 0);
    // Cancelling gives up the keyboard.
    QVERIFY(!editors.first->textView()->hasFocus());
}

void EditorViewTest::escapeFromElsewhereGoesToTheEditorWithCancel()
{
    AppNotifications notifications;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    EditorView::Options withCancel;
    withCancel.showsCancelButton = true;
    auto* cancellable = new EditorView(withCancel, notifications, &window);
    auto* plain = new EditorView(EditorView::Options{}, notifications, &window);
    layout->addWidget(field);
    layout->addWidget(cancellable);
    layout->addWidget(plain);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy cancelled(cancellable, &EditorView::cancelled);
    QSignalSpy plainCancelled(plain, &EditorView::cancelled);

    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(plainCancelled.count(), 0);

    // Ctrl+Return outside every editor submits nothing.
    cancellable->setText(QStringLiteral("text"));
    QSignalSpy submitted(cancellable, &EditorView::submitted);
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(submitted.count(), 0);
}

void EditorViewTest::returnCompletesAMentionElseBreaksTheLine()
{
    EditorView::Options options;
    options.mentionCandidates = {member(QStringLiteral("alice@example.com"), QStringLiteral("Alice")),
                                 member(QStringLiteral("bob@example.com"))};
    AppNotifications notifications;
    EditorView editor(options, notifications);
    editor.show();
    QApplication::setActiveWindow(&editor);
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    focus(&editor);

    QTest::keyClicks(editor.textView(), QStringLiteral("Hi @al"));
    QTRY_VERIFY(editor.mentionRow()->isVisible());
    QCOMPARE(editor.mentionRow()->candidates().size(), 1);
    QTest::keyClick(editor.textView(), Qt::Key_Return);
    QCOMPARE(editor.text(), QStringLiteral("Hi @alice"));
    QVERIFY(!editor.mentionRow()->isVisible());
    QCOMPARE(editor.textView()->selection(), (TextRange{9, 0}));

    QTest::keyClick(editor.textView(), Qt::Key_Return);
    QCOMPARE(editor.text(), QStringLiteral("Hi @alice\n"));
    QTest::keyClicks(editor.textView(), QStringLiteral("x"));
    QTest::keyClick(editor.textView(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(editor.text(), QStringLiteral("Hi @alice\nx\n"));
}

void EditorViewTest::colonShortcutPutsThePickedEmojiWhereTheColonWas()
{
    EditorView::Options options;
    options.allowsColonEmojiPicker = true;
    AppNotifications notifications;
    EditorView editor(options, notifications);
    editor.show();
    QApplication::setActiveWindow(&editor);
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    focus(&editor);

    // A colon inside a word asks for nothing.
    QTest::keyClicks(editor.textView(), QStringLiteral("time:"));
    QVERIFY(!editor.emojiPalette());
    QTest::keyClicks(editor.textView(), QStringLiteral(" ok :"));
    EmojiPalette* palette = editor.emojiPalette();
    QVERIFY(palette);
    palette->setQuery(QStringLiteral("smiling face with open mouth"));
    QVERIFY(!palette->shownEmoji().isEmpty());
    QCOMPARE(palette->shownEmoji().first(), QStringLiteral("😃"));
    palette->pick(0);
    QCOMPARE(editor.text(), QStringLiteral("time: ok 😃"));
    QCOMPARE(editor.textView()->selection(), (TextRange{editor.text().size(), 0}));
}

void EditorViewTest::typingFollowsTheRulesButSetTextIsShownAsIs()
{
    AppNotifications notifications;
    EditorView editor(EditorView::Options{}, notifications);
    editor.show();
    QApplication::setActiveWindow(&editor);
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    focus(&editor);
    QSignalSpy written(&editor, &EditorView::textChanged);

    QTest::keyClicks(editor.textView(), QStringLiteral("wait..."));
    QCOMPARE(editor.text(), QStringLiteral("wait…"));
    QCOMPARE(editor.textView()->rawText(), QStringLiteral("wait…"));
    QCOMPARE(editor.textView()->selection(), (TextRange{5, 0}));
    QVERIFY(written.count() > 0);

    // A programmatic update shows the text without replaying the edit signals.
    QSignalSpy edited(editor.textView(), &MarkdownTextEditor::textEdited);
    editor.textView()->setRawText(QStringLiteral("a -- b"));
    QCOMPARE(edited.count(), 0);
    QCOMPARE(editor.textView()->rawText(), QStringLiteral("a -- b"));
}

void EditorViewTest::textIsReadWithoutQtRewrites()
{
    MarkdownTextEditor editor;
    const QString text = QStringLiteral("one\u00A0two\nthree\n\nfour");
    editor.setRawText(text);
    QCOMPARE(editor.rawText(), text);
    QCOMPARE(MarkdownTextEditor::clamp(TextRange{}, 5), (TextRange{5, 0}));
    QCOMPARE(MarkdownTextEditor::clamp(TextRange{9, 0}, 5), (TextRange{5, 0}));
    QCOMPARE(MarkdownTextEditor::clamp(TextRange{3, 9}, 5), (TextRange{3, 2}));
    QVERIFY(MarkdownTextEditor::containsEmoji(QStringLiteral("😀")));
    QVERIFY(MarkdownTextEditor::containsEmoji(QStringLiteral("\u203C")));
    QVERIFY(!MarkdownTextEditor::containsEmoji(QStringLiteral("#1a")));
    QVERIFY(!MarkdownTextEditor::containsEmoji(QString()));
}

void EditorViewTest::counterAndButtonFollowTheText()
{
    EditorView::Options options;
    options.maxCharacters = 10;
    AppNotifications notifications;
    EditorView editor(options, notifications);
    QVERIFY(!editor.primaryButton()->isEnabled());
    editor.setText(QStringLiteral("👨‍👩‍👧‍👦 hi"));
    QCOMPARE(editor.counterLabel()->text(), QStringLiteral("6"));
    QVERIFY(editor.primaryButton()->isEnabled());
    editor.setText(QStringLiteral("eleven char"));
    QCOMPARE(editor.counterLabel()->text(), QStringLiteral("-1"));
    QCOMPARE(editor.counterLabel()->palette().color(QPalette::WindowText), Palette::systemRed());
    QVERIFY(!editor.primaryButton()->isEnabled());
    editor.setText(QStringLiteral("fine"));
    editor.setPrimaryActionInFlight(true);
    QVERIFY(!editor.primaryButton()->isEnabled());
    QVERIFY(editor.primaryButton()->text().isEmpty());
}

void EditorViewTest::newEditorTakesFocusWithTheCaretAtTheEnd()
{
    AppNotifications notifications;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* editor = new EditorView(EditorView::Options{}, notifications, &window);
    editor->setText(QStringLiteral("existing text"));
    layout->addWidget(editor);
    editor->show();
    QTRY_VERIFY(editor->textView()->hasFocus());
    QCOMPARE(editor->textView()->selection(), (TextRange{13, 0}));
}

void EditorViewTest::floatingShadowLiesBehindTheEditor()
{
    // The floating editor's shadow is a widget of its own just under the
    // editor, not an effect over it that every keystroke would render again.
    AppNotifications notifications;
    QWidget window;
    window.resize(720, 400);
    auto* lower = new QWidget(&window); // what the floating editor floats over
    lower->setGeometry(0, 200, 720, 200);
    const auto options = EditorView::Options::withAllTools(EditorViewModel::Mode::Create, EditorView::Presentation::Floating);
    auto* editor = new EditorView(options, notifications, &window);
    EditorView::Options embeddedOptions;
    embeddedOptions.presentation = EditorView::Presentation::Embedded;
    auto* embedded = new EditorView(embeddedOptions, notifications, &window);
    embedded->setGeometry(0, 300, 300, 100);
    editor->setGeometry(40, 40, 600, 220);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(!editor->graphicsEffect());
    const QList<EditorShadow*> shadows = window.findChildren<EditorShadow*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(shadows.size(), 1); // the embedded editor casts none
    EditorShadow* shadow = shadows.first();
    const auto expected = [&] {
        const int reach = shadow->reach();
        return editor->geometry().translated(0, 12).adjusted(-reach, -reach, reach, reach);
    };
    const auto justBelowTheEditor = [&] {
        const QObjectList stack = window.children();
        return stack.indexOf(shadow) + 1 == stack.indexOf(editor);
    };
    QVERIFY(shadow->isVisible());
    QCOMPARE(shadow->geometry(), expected());
    QVERIFY(justBelowTheEditor());

    // It follows the editor's moves, size, stacking and visibility.
    editor->setGeometry(60, 30, 500, 180);
    QCOMPARE(shadow->geometry(), expected());
    lower->raise();
    editor->raise();
    QVERIFY(justBelowTheEditor());
    editor->hide();
    QVERIFY(!shadow->isVisible());
    editor->show();
    QVERIFY(shadow->isVisible());

    // Clicks go through it to what lies beneath.
    QVERIFY(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QPoint inTheShadowOnly = shadow->geometry().bottomLeft() + QPoint(4, -2);
    QVERIFY(!editor->geometry().contains(inTheShadowOnly));
    QCOMPARE(window.childAt(inTheShadowOnly), lower);
}

QTEST_MAIN(EditorViewTest)
#include "EditorViewTest.moc"

void EditorViewTest::placeholderShowsWholeOnceTheEditorWidens()
{
    // The new-item composer's editor starts as narrow as the add button and
    // grows when the composer opens.
    AppNotifications notifications;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    EditorView::Options options;
    options.mode = EditorViewModel::Mode::Create;
    auto* editor = new EditorView(options, notifications, &window);
    layout->addWidget(editor);
    window.resize(120, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QLabel* placeholder = nullptr;
    for (QLabel* label : editor->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Write a new item…"))
            placeholder = label;
    }
    QVERIFY(placeholder);
    QVERIFY(placeholder->isVisible());

    window.resize(600, 300);
    QTRY_VERIFY(editor->textView()->width() > 400);
    QCOMPARE(placeholder->width(), placeholder->sizeHint().width());
    QVERIFY(placeholder->width() >= placeholder->fontMetrics().horizontalAdvance(placeholder->text()));
}

void EditorViewTest::typedLinkIsTitledOnceWhole_data()
{
    QTest::addColumn<int>("answerDelay");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("requested");

    for (const int delay : {20, 500}) {
        const QByteArray speed = delay == 20 ? "fast answer, " : "slow answer, ";
        QTest::newRow(speed + "typed on") << delay << "see https://example.com and more"
                                          << "see [Example Domain](https://example.com) and more"
                                          << "https://example.com";
        QTest::newRow(speed + "line break after") << delay << "see https://example.com\n"
                                                  << "see [Example Domain](https://example.com)\n"
                                                  << "https://example.com";
        QTest::newRow(speed + "comma after") << delay << "see example.com/docs, then"
                                             << "see [Example Domain](http://example.com/docs), then"
                                             << "http://example.com/docs";
    }
}

void EditorViewTest::typedLinkIsTitledOnceWhole()
{
    // Typed at a person's speed, every prefix of the address ("https://e",
    // "example.co") is a link too; only the whole address is asked for and titled.
    QFETCH(int, answerDelay);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QFETCH(QString, requested);
    ShownEditor shown;
    ScriptedMetadata metadata;
    metadata.delayMilliseconds = answerDelay;
    shown.editor.model().setMetadataFetch(metadata.fetch());
    QVERIFY(shown.show());

    // Keys are typed as they come; a line break is the Return key.
    const QStringList lines = keys.split(u'\n');
    for (qsizetype line = 0; line < lines.size(); ++line) {
        if (line > 0)
            QTest::keyClick(shown.editor.textView(), Qt::Key_Return, Qt::NoModifier, 30);
        QTest::keyClicks(shown.editor.textView(), lines[line], Qt::NoModifier, 30);
    }
    QVERIFY2(waitUntil([&] { return shown.editor.text() == expected; }), qPrintable(shown.editor.text()));
    QCOMPARE(metadata.requests, QStringList{requested});
    QCOMPARE(shown.editor.textView()->rawText(), expected);
    QTest::qWait(restMilliseconds + answerDelay);
    QCOMPARE(shown.editor.text(), expected); // titled once
    QCOMPARE(metadata.requests.size(), 1);
}

void EditorViewTest::pastedLinkIsTitledAtOnce()
{
    ShownEditor shown;
    ScriptedMetadata metadata;
    metadata.held = true;
    shown.editor.model().setMetadataFetch(metadata.fetch());
    QVERIFY(shown.show());
    QTest::keyClicks(shown.editor.textView(), QStringLiteral("see "), Qt::NoModifier, 10);
    QGuiApplication::clipboard()->setText(QStringLiteral("https://example.com/pasted"));
    QTest::keyClick(shown.editor.textView(), Qt::Key_V, Qt::ControlModifier);
    // Asked for with the paste itself, though the caret stands at the link's
    // end (where a typed link waits for the caret to leave).
    QCOMPARE(metadata.requests, QStringList{QStringLiteral("https://example.com/pasted")});
    QCOMPARE(shown.editor.text(), QStringLiteral("see https://example.com/pasted"));

    // The title goes in as soon as it comes, the caret still at the link's end.
    metadata.release();
    const QString titled = QStringLiteral("see [Example Domain](https://example.com/pasted)");
    QVERIFY2(waitUntil([&] { return shown.editor.text() == titled; }), qPrintable(shown.editor.text()));
    QCOMPARE(metadata.requests.size(), 1);
}

// A paste that holds half a surrogate pair (cut from a text by code units)
// reads with U+FFFD in its place, in the editor and in what it submits, as
// every other copy of the text reads it.
void EditorViewTest::pastedHalfOfASurrogatePairBecomesAReplacement_data()
{
    test::addLoneSurrogateRows(QStringLiteral("water the plants"));
}

void EditorViewTest::pastedHalfOfASurrogatePairBecomesAReplacement()
{
    QFETCH(QString, text);
    QFETCH(QString, wellFormed);
    ShownEditor shown;
    QVERIFY(shown.show());
    QSignalSpy submitted(&shown.editor.model(), &EditorViewModel::submitted);
    QTest::keyClicks(shown.editor.textView(), QStringLiteral("see "), Qt::NoModifier, 10);
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(shown.editor.textView(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(shown.editor.text(), QStringLiteral("see ") + wellFormed);
    QCOMPARE(shown.editor.textView()->rawText(), QStringLiteral("see ") + wellFormed);
    QCOMPARE(shown.editor.textView()->selection(), (TextRange{4 + wellFormed.size(), 0}));

    QTest::keyClick(shown.editor.textView(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(submitted.count(), 1);
    QCOMPARE(submitted.first().first().toString(), QStringLiteral("see ") + wellFormed);
}

void EditorViewTest::typedAddressStaysWholeThroughRests_data()
{
    QTest::addColumn<int>("rest");
    QTest::newRow("0.6 s") << 600;
    QTest::newRow("1.2 s") << 1200;
}

void EditorViewTest::typedAddressStaysWholeThroughRests()
{
    // Someone types an address, rests in the middle of its port and types
    // on: the address stays whole, and the page asked for is the whole one.
    QFETCH(int, rest);
    PageServer server;
    QVERIFY(server.isListening());
    server.page("plain", "<title>Plain Page</title>");
    LinkMetadataService service(QString{});
    QList<QUrl> asked;
    ShownEditor shown;
    shown.editor.model().setMetadataFetch([&](QUrl url) {
        asked << url;
        return service.metadata(url);
    });
    QVERIFY(shown.show());

    const QString address = server.url("plain").toString();
    const qsizetype cut = address.indexOf(QStringLiteral("/plain")) - 2; // inside the port
    MarkdownTextEditor* view = shown.editor.textView();
    QTest::keyClicks(view, "pause " + address.left(cut), Qt::NoModifier, 10);
    QTest::qWait(rest);
    QCOMPARE(shown.editor.text(), "pause " + address.left(cut));
    QVERIFY(asked.isEmpty());

    QTest::keyClicks(view, address.mid(cut) + " ", Qt::NoModifier, 10);
    QTRY_COMPARE(shown.editor.text(), "pause [Plain Page](" + address + ") ");
    QCOMPARE(asked, QList<QUrl>{server.url("plain")});
    QCOMPARE(server.requests("plain"), 1);
}

void EditorViewTest::typedLinkIsCompleteOnceTheCaretLeaves_data()
{
    QTest::addColumn<QString>("leave");
    QTest::newRow("Home") << "home";
    QTest::newRow("a click before the link") << "click";
    QTest::newRow("submitted") << "submit";
}

void EditorViewTest::typedLinkIsCompleteOnceTheCaretLeaves()
{
    // Resting at the end of a typed link leaves it alone; moving the caret
    // off it, or submitting, completes it.
    QFETCH(QString, leave);
    ShownEditor shown;
    ScriptedMetadata metadata;
    shown.editor.model().setMetadataFetch(metadata.fetch());
    QVERIFY(shown.show());
    MarkdownTextEditor* view = shown.editor.textView();
    QTest::keyClicks(view, QStringLiteral("see https://example.com"), Qt::NoModifier, 20);
    QTest::qWait(restMilliseconds);
    QVERIFY(metadata.requests.isEmpty());

    if (leave == u"home") {
        QTest::keyClick(view, Qt::Key_Home);
    } else if (leave == u"click") {
        QTextCursor inSee = view->textCursor();
        inSee.setPosition(2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->cursorRect(inSee).center());
        QCOMPARE(view->selection(), (TextRange{2, 0}));
    } else {
        QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
    }
    QTRY_COMPARE(shown.editor.text(), QStringLiteral("see [Example Domain](https://example.com)"));
    QCOMPARE(metadata.requests, QStringList{QStringLiteral("https://example.com")});
}

void EditorViewTest::undoStaysInItsDraft_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("draft"); // what the editor holds once the new draft starts

    QTest::newRow("added, then cleared by the caller") << "submit" << "";
    QTest::newRow("closed and opened again") << "reopen" << "alpha";
    QTest::newRow("the caller's own text") << "replace" << "beta";
}

void EditorViewTest::undoStaysInItsDraft()
{
    // The composer stays open after Add and gets an empty draft: undo there
    // must not bring back the item just added.
    QFETCH(QString, how);
    QFETCH(QString, draft);
    ShownEditor shown;
    QVERIFY(shown.show());
    QSignalSpy submitted(&shown.editor, &EditorView::submitted);
    MarkdownTextEditor* view = shown.editor.textView();
    QTest::keyClicks(view, QStringLiteral("alpha"), Qt::NoModifier, 10);

    if (how == u"submit") {
        QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(submitted.count(), 1);
        shown.editor.setText(QString());
        focus(&shown.editor);
    } else if (how == u"reopen") {
        shown.editor.hide();
        QVERIFY(shown.show());
    } else {
        shown.editor.setText(QStringLiteral("beta"));
    }
    QCOMPARE(shown.editor.text(), draft);

    QCOMPARE(undoAll(view), QStringList{draft});
    QCOMPARE(shown.editor.text(), draft);

    // What is typed in the new draft is undone back to where it started.
    QTest::keyClicks(view, QStringLiteral(" gamma"), Qt::NoModifier, 10);
    QCOMPARE(undoAll(view).last(), draft);
    QCOMPARE(shown.editor.text(), draft);
}

void EditorViewTest::undoTakesBackADeepLinkTitle_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("titled");

    QTest::newRow("app link") << "pellor://board/x?name=My%20Board "
                              << "[My Board](pellor://board/x?name=My%20Board) ";
    QTest::newRow("note link") << "obsidian://open?vault=v&file=Note "
                               << "[Note](obsidian://open?vault=v&file=Note) ";
}

void EditorViewTest::undoTakesBackADeepLinkTitle()
{
    // A deep link is titled the moment it is typed; undo gives it back bare,
    // where it stays, and undo goes on back through the typing.
    QFETCH(QString, keys);
    QFETCH(QString, titled);
    ShownEditor shown;
    QVERIFY(shown.show());
    MarkdownTextEditor* view = shown.editor.textView();
    QTest::keyClicks(view, keys, Qt::NoModifier, 10);
    QCOMPARE(shown.editor.text(), titled);

    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shown.editor.text(), keys);
    QTest::qWait(50);
    QCOMPARE(view->rawText(), keys);

    const QStringList steps = undoAll(view);
    QCOMPARE(QSet<QString>(steps.begin(), steps.end()).size(), steps.size());
    QCOMPARE(steps.last(), QString());
    QCOMPARE(shown.editor.text(), QString());
}

void EditorViewTest::undoGivesBackWhatWasTyped_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");    // after typing
    QTest::addColumn<QString>("restored"); // the undo that gives back what was typed

    QTest::newRow("arrow inside") << "one -> two" << "one → two" << "one ->";
    QTest::newRow("arrow at the end") << "one ->" << "one →" << "one ->";
    QTest::newRow("ellipsis") << "wait..." << "wait…" << "wait...";
    QTest::newRow("copyright") << "(c) 2025" << "© 2025" << "(c)";
    QTest::newRow("dashes") << "a -- b" << "a – b" << "a --";
}

void EditorViewTest::undoGivesBackWhatWasTyped()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QString, restored);
    ShownEditor editor;
    QVERIFY(editor.show());
    MarkdownTextEditor* view = editor.editor.textView();
    QTest::keyClicks(view, keys, Qt::NoModifier, 5);
    QCOMPARE(editor.editor.text(), shown);

    const QStringList steps = undoAll(view);
    // Every step is a new text (no undo is replaced again), the replacement
    // comes back as typed and stays, and undo goes on to the empty text.
    QCOMPARE(QSet<QString>(steps.begin(), steps.end()).size(), steps.size());
    QVERIFY2(steps.contains(restored), qPrintable(steps.join(" | ")));
    QCOMPARE(steps.last(), QString());
    QCOMPARE(editor.editor.text(), QString());

    // Redo goes forward through the same texts, the kept sequence included.
    const QKeyCombination redo = QKeySequence::keyBindings(QKeySequence::Redo).first()[0];
    QStringList forward{view->rawText()};
    for (int step = 0; step < 20 && view->document()->isRedoAvailable(); ++step) {
        QTest::keyClick(view, redo.key(), redo.keyboardModifiers());
        if (view->rawText() != forward.last())
            forward.prepend(view->rawText());
    }
    QCOMPARE(forward, steps);
    QCOMPARE(editor.editor.text(), shown);
}

void EditorViewTest::undoGivesBackATitledLinkBare()
{
    // The title arrives after the next word is typed, so taking it back is
    // the first undo; the link must then stay bare, not be titled again.
    ShownEditor shown;
    ScriptedMetadata metadata;
    metadata.held = true;
    shown.editor.model().setMetadataFetch(metadata.fetch());
    QVERIFY(shown.show());
    MarkdownTextEditor* view = shown.editor.textView();
    QTest::keyClicks(view, QStringLiteral("see https://example.com next"), Qt::NoModifier, 20);
    QCOMPARE(metadata.requests, QStringList{QStringLiteral("https://example.com")});
    QCOMPARE(shown.editor.text(), QStringLiteral("see https://example.com next"));
    metadata.release();
    const QString titled = QStringLiteral("see [Example Domain](https://example.com) next");
    QVERIFY2(waitUntil([&] { return shown.editor.text() == titled; }), qPrintable(shown.editor.text()));

    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shown.editor.text(), QStringLiteral("see https://example.com next"));
    // A rest later it is still bare, and nothing asked for its title again
    // (a request now would be answered at once).
    QTest::qWait(restMilliseconds);
    QCOMPARE(shown.editor.text(), QStringLiteral("see https://example.com next"));
    QCOMPARE(metadata.requests.size(), 1);

    // Undo goes on back through the typing, and redo brings the title back.
    const QStringList steps = undoAll(view);
    QCOMPARE(steps.last(), QString());
    for (int step = 0; step < 20 && view->document()->isRedoAvailable(); ++step)
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(shown.editor.text(), titled);
}

void EditorViewTest::guardStaysOutOfTheText()
{
    // The zero-width space in front of a leading emoji is the display's own:
    // typed in front of it (Home, then keys), it never reaches the text.
    ShownEditor shown;
    QVERIFY(shown.show());
    shown.editor.setText(QStringLiteral("😀 party"));
    MarkdownTextEditor* view = shown.editor.textView();
    QCOMPARE(view->rawText(), QStringLiteral("\u200B😀 party"));
    QTest::keyClick(view, Qt::Key_Home);
    QTest::keyClicks(view, QStringLiteral("big "), Qt::NoModifier, 5);
    QCOMPARE(shown.editor.text(), QStringLiteral("big 😀 party"));
    QCOMPARE(view->rawText(), QStringLiteral("big 😀 party"));
    QCOMPARE(shown.editor.counterLabel()->text(), QString::number(300 - 11));
    QCOMPARE(view->selection(), (TextRange{4, 0}));

    // Deleting what was typed brings the guard back in front of the emoji.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(view, Qt::Key_Backspace);
    QCOMPARE(shown.editor.text(), QStringLiteral("😀 party"));
    QCOMPARE(view->rawText(), QStringLiteral("\u200B😀 party"));
    QVERIFY(!shown.editor.text().contains(QChar(0x200B)));
}
