/*
 * Drives an EditorViewModel with no editor on screen: the tests play the editor through
 * editorEdited, setSelection and editorRestored, and the caller through setText and the settings,
 * then read the model's state and its recorded signals. The first tests cover counting, submitting
 * and labels and need no event loop. The link tests fetch titles from a local PageServer through a
 * real LinkMetadataService, so they wait with QTRY macros for answers that arrive later. The last
 * ones cover the rewriting of typed sequences such as "->", and how undo suspends it.
 */
#include "support/PageServer.h"
#include "text/EditorViewModel.h"
#include "text/LinkMetadataService.h"

#include <QSignalSpy>
#include <QtTest>

using namespace pellor;
using pellor::test::PageServer;

namespace {

QString repeated(int count)
{
    return QString(count, u'a');
}

} // namespace

class EditorViewModelTest : public QObject {
    Q_OBJECT

private slots:
    void counter_data();
    void counter();
    void submitAvailability_data();
    void submitAvailability();
    void submitTrimsAndReports();
    void inFlightBlocksSubmit();
    void saveRequestSubmitsOnlyWhenItCan();
    void modeTitlesAndPlaceholder();
    void pastedLinkGetsItsTitle();
    void titleArrivingAfterTheLinkWentIsDropped();
    void titleOfALinkTypedLastFollowsTheSubmittedText();
    void callerTextIsNormalisedOnce();
    void undoneReplacementsStayAsWritten_data();
    void undoneReplacementsStayAsWritten();
};

void EditorViewModelTest::counter_data()
{
    QTest::addColumn<int>("maxCharacters");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<int>("tone");

    const int normal = int(EditorViewModel::CounterTone::Normal);
    const int warning = int(EditorViewModel::CounterTone::Warning);
    const int over = int(EditorViewModel::CounterTone::Over);
    QTest::newRow("empty") << 300 << QString() << 300 << normal;
    QTest::newRow("254 of 300") << 300 << repeated(254) << 46 << normal;
    // The warning starts at exactly 85% of the limit: 0.85 × 300 = 255, so 254 is still normal and
    // 255 is not.
    QTest::newRow("255 of 300 reaches 85%") << 300 << repeated(255) << 45 << warning;
    QTest::newRow("300 of 300") << 300 << repeated(300) << 0 << warning;
    QTest::newRow("301 of 300") << 300 << repeated(301) << -1 << over;
    // Counted as a reader sees characters, not in UTF-16 units: this one emoji is four joined
    // together, 11 units long, yet takes 1 from 10.
    QTest::newRow("family emoji counts one") << 10 << QStringLiteral("👨‍👩‍👧‍👦") << 9 << normal;
    QTest::newRow("flag and skin tone count one each") << 10 << QStringLiteral("🇫🇷👍🏽") << 8 << normal;
    // The count is taken before any trimming: 3 - 5 = -2, although the submitted text would be
    // just "abc".
    QTest::newRow("trailing spaces count") << 3 << QStringLiteral("abc  ") << -2 << over;
    // With a limit of 0, an empty text is at its limit but still shows the normal tone.
    QTest::newRow("limit 0, empty") << 0 << QString() << 0 << normal;
}

void EditorViewModelTest::counter()
{
    QFETCH(int, maxCharacters);
    QFETCH(QString, text);
    QFETCH(int, remaining);
    QFETCH(int, tone);
    EditorViewModel model;
    model.setMaxCharacters(maxCharacters);
    model.setText(text);
    QCOMPARE(model.remainingCharacters(), remaining);
    QCOMPARE(int(model.counterTone()), tone);
}

void EditorViewModelTest::submitAvailability_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowsEmpty");
    QTest::addColumn<int>("maxCharacters");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("words") << "hello" << false << 300 << true;
    QTest::newRow("empty") << "" << false << 300 << false;
    QTest::newRow("only whitespace") << "  \n \t" << false << 300 << false;
    QTest::newRow("empty allowed") << "" << true << 300 << true;
    QTest::newRow("whitespace allowed") << "  \n" << true << 300 << true;
    QTest::newRow("at the limit") << "abcde" << false << 5 << true;
    // The limit applies to the text as typed. Trimmed it would be 5 characters and fit, but its 7
    // block the submission.
    QTest::newRow("over by trailing spaces") << "abcde  " << false << 5 << false;
}

// canSubmit, the return value of submit and the number of submitted signals must agree in every
// row, so a refused submission is also a silent one.
void EditorViewModelTest::submitAvailability()
{
    QFETCH(QString, text);
    QFETCH(bool, allowsEmpty);
    QFETCH(int, maxCharacters);
    QFETCH(bool, enabled);
    EditorViewModel model;
    model.setAllowsEmptySubmission(allowsEmpty);
    model.setMaxCharacters(maxCharacters);
    model.setText(text);
    QSignalSpy submitted(&model, &EditorViewModel::submitted);
    QCOMPARE(model.canSubmit(), enabled);
    QCOMPARE(model.submit(), enabled);
    QCOMPARE(submitted.count(), enabled ? 1 : 0);
}

// Submitting trims the text and writes the trimmed form back, so the model, the editor and the
// receiver of the signal all end up with the same "hello".
void EditorViewModelTest::submitTrimsAndReports()
{
    EditorViewModel model;
    QSignalSpy written(&model, &EditorViewModel::textChanged);
    QSignalSpy submitted(&model, &EditorViewModel::submitted);
    QSignalSpy focus(&model, &EditorViewModel::focusRequested);
    model.setText(QStringLiteral("  hello \n"));
    QVERIFY(model.submit());
    QCOMPARE(submitted.count(), 1);
    QCOMPARE(submitted.first().first().toString(), QStringLiteral("hello"));
    QCOMPARE(model.text(), QStringLiteral("hello"));
    QCOMPARE(written.last().first().toString(), QStringLiteral("hello"));
    // The first focus request recorded carries false, so it does not ask for focus.
    QCOMPARE(focus.first().first().toBool(), false);
    // The text stays; the caller decides whether to clear it.
    QCOMPARE(model.editorText(), QStringLiteral("hello"));
}

// While the primary action is in flight, both ways of submitting are refused. The refused attempts
// are not queued: once the flag is cleared, one submit gives a count of exactly 1.
void EditorViewModelTest::inFlightBlocksSubmit()
{
    EditorViewModel model;
    QSignalSpy submitted(&model, &EditorViewModel::submitted);
    model.setText(QStringLiteral("hello"));
    model.setPrimaryActionInFlight(true);
    QVERIFY(!model.canSubmit());
    QVERIFY(!model.submit());
    model.requestSave();
    QCOMPARE(submitted.count(), 0);
    model.setPrimaryActionInFlight(false);
    QVERIFY(model.submit());
    QCOMPARE(submitted.count(), 1);
}

// requestSave has no result to check, so the signal count shows whether it submitted: whitespace
// leaves it at 0, real text brings it to 1.
void EditorViewModelTest::saveRequestSubmitsOnlyWhenItCan()
{
    EditorViewModel model;
    QSignalSpy submitted(&model, &EditorViewModel::submitted);
    model.setText(QStringLiteral("   "));
    model.requestSave();
    QCOMPARE(submitted.count(), 0);
    model.setText(QStringLiteral("ready"));
    model.requestSave();
    QCOMPARE(submitted.count(), 1);
}

void EditorViewModelTest::modeTitlesAndPlaceholder()
{
    EditorViewModel model;
    QCOMPARE(model.primaryTitle(), QStringLiteral("Add"));
    QCOMPARE(model.placeholder(), QStringLiteral("Write a new item…"));
    model.setMode(EditorViewModel::Mode::Edit);
    QCOMPARE(model.primaryTitle(), QStringLiteral("Save"));
    QCOMPARE(model.primaryToolTip(), QStringLiteral("Save (Ctrl+Return)"));
    QCOMPARE(model.placeholder(), QStringLiteral("Update the item…"));
    model.setMode(EditorViewModel::Mode::Custom, QStringLiteral("Send"), QStringLiteral("Tell us…"));
    QCOMPARE(model.primaryTitle(), QStringLiteral("Send"));
    QCOMPARE(model.placeholder(), QStringLiteral("Tell us…"));
    // Replaces the placeholder given with setMode, without setting the mode again.
    model.setCustomPlaceholder(QStringLiteral("Describe the board"));
    QCOMPARE(model.placeholder(), QStringLiteral("Describe the board"));

    // Whitespace alone keeps the placeholder.
    model.setText(QStringLiteral(" \n "));
    QVERIFY(model.isPlaceholderVisible());
    model.setText(QStringLiteral(" x"));
    QVERIFY(!model.isPlaceholderVisible());
}

// Follows a link that arrives whole in one edit: it is fetched at once, even with the caret at its
// end, and the bare address is then replaced by a titled Markdown link.
void EditorViewModelTest::pastedLinkGetsItsTitle()
{
    PageServer server;
    // The two spaces in the title are deliberate: the model's text must show them as one.
    server.page(QStringLiteral("article"), "<html><head><title>The  Article</title></head></html>");
    LinkMetadataService service{QString()};
    EditorViewModel model;
    // The fetch holds a reference to the service, so the service is declared before the model and
    // destroyed after it.
    model.setMetadataFetch([&service](QUrl url) { return service.metadata(std::move(url)); });
    QSignalSpy written(&model, &EditorViewModel::textChanged);

    const QString link = server.url(QStringLiteral("article")).toString();
    // The caret stands after the link, with nothing selected: "Read " takes 5 units, then the
    // link's own length.
    model.editorEdited(QStringLiteral("Read ") + link, TextRange{5 + link.size(), 0});
    // Typing goes on while the page is fetched.
    QCOMPARE(model.text(), QStringLiteral("Read ") + link);
    // No events have been processed since the edit, so the answer cannot have been handled yet.
    QVERIFY(model.links().inFlightLinks().contains(link));
    QTRY_COMPARE(model.text(), QStringLiteral("Read [The Article](%1)").arg(link));
    QCOMPARE(written.last().first().toString(), model.text());
    QVERIFY(model.links().observedLinks().isEmpty()); // no longer bare
    QCOMPARE(model.editorText(), model.text());
}

// A title may be applied only while its link is still in the text. Here the link is replaced
// before the page's answer is handled, so the text must stay "gone".
void EditorViewModelTest::titleArrivingAfterTheLinkWentIsDropped()
{
    PageServer server;
    server.page(QStringLiteral("slow"), "<title>Slow page</title>");
    LinkMetadataService service{QString()};
    EditorViewModel model;
    bool answered = false;
    // Wraps the real fetch to record when the answer is in. The captures live in the lambda object
    // and not in the coroutine's frame, so that object has to last until the fetch ends.
    model.setMetadataFetch([&](QUrl url) -> QCoro::Task<std::optional<LinkMetadata>> {
        auto metadata = co_await service.metadata(std::move(url));
        answered = true;
        co_return metadata;
    });
    const QString link = server.url(QStringLiteral("slow")).toString();
    model.editorEdited(link, TextRange{link.size(), 0});
    model.editorEdited(QStringLiteral("gone"), TextRange{4, 0});
    // Without this wait the last comparison could pass simply because no title had come yet. The
    // flag is set just before the metadata is handed on, so events are processed once more before
    // the text is checked.
    QTRY_VERIFY(answered);
    QCoreApplication::processEvents();
    QCOMPARE(model.text(), QStringLiteral("gone"));
}

void EditorViewModelTest::titleOfALinkTypedLastFollowsTheSubmittedText()
{
    // The address typed last is fetched only on submit; its page answers
    // after the editor is gone, and the title goes to whoever took the text.
    // A fetch of what was typed before the address was whole ("…/no" of
    // "…/now", left when the caret moved away) never titles anything.
    PageServer server;
    server.page(QStringLiteral("now"), "<title>Submit Now</title>");
    server.page(QStringLiteral("no"), "<title>Half An Address</title>");
    // Both pages are held back, so the test decides when each answer comes, and in which order.
    server.hold(QStringLiteral("now"));
    server.hold(QStringLiteral("no"));
    LinkMetadataService service{QString()};
    // Held by pointer so that the model can be destroyed in mid-test, while the answers are
    // outstanding.
    auto model = std::make_unique<EditorViewModel>();
    model->setMetadataFetch([&service](QUrl url) { return service.metadata(std::move(url)); });
    const QString half = QStringLiteral("Submit ") + server.url(QStringLiteral("no")).toString();
    const QString whole = QStringLiteral("Submit ") + server.url(QStringLiteral("now")).toString();

    model->editorEdited(half, TextRange{half.size(), 0});
    model->setSelection(TextRange{0, 0}); // the caret leaves: the half address counts as complete
    QTRY_COMPARE(server.requests(QStringLiteral("no")), 1);
    // This edit only lengthens the address and leaves the caret at its end, so it may still be
    // growing and is not requested.
    model->editorEdited(whole, TextRange{whole.size(), 0});
    QCOMPARE(server.requests(QStringLiteral("now")), 0);

    PendingLinkTitlesPtr titles;
    QString submitted;
    // The pending titles are picked up inside the signal's handler, because submittedLinkTitles is
    // empty again once submit has returned.
    connect(model.get(), &EditorViewModel::submitted, this, [&](const QString& text) {
        submitted = text;
        titles = model->submittedLinkTitles();
    });
    QVERIFY(model->submit());
    QCOMPARE(submitted, whole);
    QVERIFY(titles);
    QVERIFY(!model->submittedLinkTitles());
    // The spy is set up before the event loop runs again, so it misses no title.
    QSignalSpy titled(titles.get(), &PendingLinkTitles::titled);
    QTRY_COMPARE(server.requests(QStringLiteral("now")), 1);
    // From here on only the titles object held by the test can deliver the result.
    model.reset();

    server.release(QStringLiteral("no"));
    // Nothing signals that a title was dropped, so this waits a fixed time. The other page is
    // still held, so a title seen now could come only from the half address.
    QTest::qWait(200);
    QCOMPARE(titled.count(), 0);
    server.release(QStringLiteral("now"));
    QTRY_COMPARE(titled.count(), 1);
    const QString address = server.url(QStringLiteral("now")).toString();
    QCOMPARE(titled.first().at(0).toString(), address);
    // The signal carries the bare address and the Markdown link to put in its place.
    QCOMPARE(titled.first().at(1).toString(), QStringLiteral("[Submit Now](%1)").arg(address));
}

// One setText with "wait..." reports a single change, already normalised. Setting the text the
// model already holds reports nothing, so a caller that writes each change back does not start a
// loop.
void EditorViewModelTest::callerTextIsNormalisedOnce()
{
    EditorViewModel model;
    QSignalSpy written(&model, &EditorViewModel::textChanged);
    QSignalSpy shown(&model, &EditorViewModel::editorTextChanged);
    model.setText(QStringLiteral("wait..."));
    QCOMPARE(model.text(), QStringLiteral("wait…"));
    QCOMPARE(written.count(), 1);
    QCOMPARE(shown.last().first().toString(), QStringLiteral("wait…"));
    // Writing the normalised text back changes nothing more.
    model.setText(model.text());
    QCOMPARE(written.count(), 1);
}

void EditorViewModelTest::undoneReplacementsStayAsWritten_data()
{
    QTest::addColumn<QString>("restored"); // what undo gave back
    QTest::addColumn<int>("at");           // where the next edit happens
    QTest::addColumn<int>("removed");      // units it takes out there
    QTest::addColumn<QString>("inserted"); // and what it puts in
    QTest::addColumn<QString>("text");     // the text afterwards

    // A position of -1 stands for the end of the restored text.
    QTest::newRow("typed after them") << "a -> b (c) c..." << -1 << 0 << " x" << "a -> b (c) c... x";
    QTest::newRow("typed before them") << "a -> b (c) c..." << 0 << 0 << "y " << "y a -> b (c) c...";
    QTest::newRow("typed between them") << "a -> b -> c" << 6 << 0 << "!" << "a -> b! -> c";
    // Inserting at 3 turns "a - b" into "a -> b". That new arrow is rewritten, while the restored
    // one further on stays.
    QTest::newRow("a new one typed beside") << "a - b -> c" << 3 << 0 << ">" << "a → b -> c";
    // The insertion splits "<-" into "<=-", whose "<=" becomes the double arrow and leaves the
    // dash over.
    QTest::newRow("one typed into is rewritten") << "x <- y" << 3 << 0 << "=" << "x ⇐- y";
    // Taking one dash out of "---" leaves "--", which counts as touched and becomes an en dash.
    QTest::newRow("what is left of one is rewritten") << "x --- y" << 4 << 1 << "" << "x – y";
    // "<-" and "->" share the dash here, and both must stay as typed while the new arrow after
    // them is rewritten.
    QTest::newRow("overlapping ones") << "a <-> b" << -1 << 0 << " ->" << "a <-> b →";
    QTest::newRow("in code and links") << "`a->b` and https://x.org/a->b and c->d" << -1 << 0 << " !"
                                       << "`a->b` and https://x.org/a->b and c->d !";
    // Each repeat is 11 units long and holds three sequences, so 900 repeats give 2,700 to be left
    // alone at once.
    const QString paste = QStringLiteral("-> (c) ... ").repeated(900);
    QTest::newRow("thousands, typed after") << paste << -1 << 0 << "x ->" << paste + "x →";
    QTest::newRow("thousands, one typed into") << paste << 1 << 0 << "-" << "-→" + paste.mid(2);
    // 409 repeats take 409 × 11 = 4499 units, so the next "(c)" covers 4502 to 4504. Replacing the
    // "c" at 4503 makes "(r)", and that alone is rewritten.
    QTest::newRow("thousands, one in the middle") << paste << 4503 << 1 << "r" << paste.left(4502) + "®" + paste.mid(4505);
}

void EditorViewModelTest::undoneReplacementsStayAsWritten()
{
    // After an undo gave back "->" as typed, the rules leave it so; only
    // what a later edit touches is rewritten.
    QFETCH(QString, restored);
    QFETCH(int, at);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QFETCH(QString, text);
    EditorViewModel model;
    // With no fetch function, the row that contains an address has nothing to look it up with.
    model.setMetadataFetch({});
    model.editorEdited(restored, TextRange{restored.size(), 0});
    // Makes sure the row holds something the rules do rewrite; otherwise the check after the undo
    // would prove nothing.
    QVERIFY(model.text() != restored);
    model.editorRestored(restored, TextRange{restored.size(), 0});
    QCOMPARE(model.text(), restored);

    if (at < 0)
        at = int(restored.size());
    // The edit is made on a copy of the restored text and passed on whole, with the caret just
    // after what was inserted.
    const QString edited = QString(restored).replace(at, removed, inserted);
    model.editorEdited(edited, TextRange{at + inserted.size(), 0});
    QCOMPARE(model.text(), text);
}

QTEST_MAIN(EditorViewModelTest)
#include "EditorViewModelTest.moc"
