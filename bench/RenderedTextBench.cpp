// Rendered item text at a new width (no re-parse) beside Qt's layout of the
// same texts as plain text, and one keystroke in the item editor: its typing
// rules alone, and a key typed into a shown editor through to its repaint,
// floating (the composer) and embedded. Run: RenderedTextBench
// (QT_QPA_PLATFORM=offscreen is set when unset).
#include "text/EditorView.h"
#include "text/EditorViewModel.h"
#include "text/MarkdownTextEditor.h"
#include "text/RenderedText.h"

#include "SampleItems.h"
#include "WidgetBenchmarkMain.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace pellor;
using namespace pellor::bench;

namespace {

// Cards change width when the window is resized: alternate two widths.
qreal widthFor(int64_t iteration)
{
    return iteration % 2 ? 280 : 360;
}

void renderedTextRelayout(benchmark::State& state)
{
    std::vector<std::unique_ptr<RenderedText>> texts;
    for (const QString& item : typicalItems()) {
        texts.push_back(std::make_unique<RenderedText>());
        texts.back()->setContent(item, members());
    }
    int64_t iteration = 0;
    for (auto _ : state) {
        const qreal width = widthFor(iteration++);
        for (const auto& text : texts)
            benchmark::DoNotOptimize(text->heightForWidth(width));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}
BENCHMARK(renderedTextRelayout)->Unit(benchmark::kMillisecond);

// The yardstick: the same texts as plain QTextDocuments, laid out at the same widths.
void plainDocumentRelayout(benchmark::State& state)
{
    std::vector<std::unique_ptr<QTextDocument>> documents;
    for (const QString& item : typicalItems()) {
        documents.push_back(std::make_unique<QTextDocument>());
        documents.back()->setDocumentMargin(0);
        documents.back()->setPlainText(item);
    }
    int64_t iteration = 0;
    for (auto _ : state) {
        const qreal width = widthFor(iteration++);
        for (const auto& document : documents) {
            document->setTextWidth(width);
            benchmark::DoNotOptimize(document->documentLayout()->documentSize());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(documents.size()));
}
BENCHMARK(plainDocumentRelayout)->Unit(benchmark::kMillisecond);

// One character typed into (then deleted from) the middle of a 300-character
// item with mentions and a date, through the editor's whole text path.
void typingOneCharacter(benchmark::State& state)
{
    QString text = QStringLiteral("Ask @ann.lee and @bob about the budget before 12.03.2025 -- then ");
    while (text.size() < 300)
        text += QStringLiteral("write it up properly, ");
    text.truncate(300);
    EditorViewModel model;
    model.setMentionCandidates(members());
    model.setMetadataFetch({});
    model.setText(text);
    const qsizetype at = 150;
    const QString typed = text.left(at) + u'x' + text.mid(at);
    int64_t iteration = 0;
    for (auto _ : state) {
        if (iteration++ % 2 == 0)
            model.editorEdited(typed, TextRange{at + 1, 0});
        else
            model.editorEdited(text, TextRange{at, 0});
        benchmark::DoNotOptimize(model.remainingCharacters());
    }
}
BENCHMARK(typingOneCharacter)->Unit(benchmark::kMicrosecond);

void sendKey(QWidget* receiver, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(receiver, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(receiver, &release);
}

// A shown editor in a window, as the composer (floating) or the board
// description (embedded) shows it, holding `text` with the caret at its end.
struct ShownEditor {
    QWidget window;
    EditorView* editor = nullptr;

    ShownEditor(EditorView::Presentation presentation, const QString& text)
    {
        window.setAutoFillBackground(true);
        window.resize(720, 360);
        editor = new EditorView(EditorView::Options::withAllTools(EditorViewModel::Mode::Create, presentation), &window);
        editor->model().setMetadataFetch({});
        editor->setGeometry(40, 40, 600, 220);
        editor->setText(text);
        window.show();
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
        editor->textView()->setSelection(TextRange{text.size(), 0});
    }
};

QString itemOf(qsizetype length)
{
    QString text;
    while (text.size() < length)
        text += QStringLiteral("Plan the launch with the team, ");
    text.truncate(length);
    return text;
}

// A key typed at the end of an item in a shown editor, then everything the
// window does for it (the repaint included); the next iteration deletes it
// again. Arguments: the editor's presentation, the item's length.
void editorKeystroke(benchmark::State& state)
{
    const auto presentation = EditorView::Presentation(state.range(0));
    const QString text = itemOf(state.range(1));
    ShownEditor shown(presentation, text);
    MarkdownTextEditor* view = shown.editor->textView();
    int64_t iteration = 0;
    for (auto _ : state) {
        if (iteration++ % 2 == 0)
            sendKey(view, Qt::Key_X, QStringLiteral("x"));
        else
            sendKey(view, Qt::Key_Backspace, QString());
        QApplication::processEvents(); // the repaint the key asked for
    }
    state.SetLabel(presentation == EditorView::Presentation::Floating ? "floating" : "embedded");
    if (shown.editor->text().size() < text.size())
        state.SkipWithError("the keys did not reach the editor");
}
BENCHMARK(editorKeystroke)
    ->Args({int(EditorView::Presentation::Floating), 338})
    ->Args({int(EditorView::Presentation::Embedded), 338})
    ->Args({int(EditorView::Presentation::Floating), 10 * 1024})
    ->Args({int(EditorView::Presentation::Embedded), 10 * 1024})
    ->Unit(benchmark::kMicrosecond);

// 10 KB of links pasted (Ctrl+V) into a shown, empty floating editor, up to
// its repaint. Argument 0: ~300 different deep links; 1: one deep link 500
// times.
void editorPaste(benchmark::State& state)
{
    QString text;
    for (int index = 0; text.size() < 10 * 1024; ++index) {
        text += state.range(0) == 0 ? QStringLiteral("pellor://board/%1?name=Board%20%1 ").arg(index)
                                    : QStringLiteral("pellor://board/plan ");
    }
    ShownEditor shown(EditorView::Presentation::Floating, QString());
    MarkdownTextEditor* view = shown.editor->textView();
    for (auto _ : state) {
        state.PauseTiming();
        shown.editor->setText(QString());
        QApplication::clipboard()->setText(text);
        QApplication::processEvents();
        state.ResumeTiming();
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(view, &paste);
        QApplication::processEvents();
    }
    state.SetLabel(state.range(0) == 0 ? "different deep links" : "one deep link repeated");
    if (!shown.editor->text().startsWith(u'['))
        state.SkipWithError("the paste was not titled");
}
BENCHMARK(editorPaste)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return pellor::bench::runWidgetBenchmarks(argc, argv);
}
