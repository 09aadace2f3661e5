// The renderer's whole content pass (parse, passes, badges, mentions, document
// build and layout at card width) beside Qt's own markdown import of the same
// texts. Run: TextBench (QT_QPA_PLATFORM=offscreen is set when unset).
#include "text/RichTextRenderer.h"
#include "text/TextDocumentBuilder.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace pellor;

namespace {

constexpr qreal cardWidth = 280;

QStringList typicalItems()
{
    const QStringList shapes{
        "Buy milk and bread",
        "Call @ann.lee about the **Q3 budget** before 12.03.2025",
        "Fix `NullPointerException` in the sync loop\nsee https://example.com/issues/42",
        "- eggs\n- flour\n- sugar\n- butter",
        "1. draft\n2. review with @bob\n3. ship on 2025-04-01 at 14:30",
        "Meeting notes\n\nDecisions:\n- keep the *old* API\n- drop ~~legacy~~ export\n\nNext: March 3rd, 2025",
        "Read [the guide](https://docs.example.org/guide) and summarise 😀",
        "# Release\nShip the build, then tell the team. Plenty of plain words in a longer item that wraps "
        "across a few lines on a card, so layout has real work to do.",
    };
    QStringList items;
    for (int i = 0; i < 1000; ++i)
        items << shapes.at(i % shapes.size()) + QStringLiteral(" #%1").arg(i);
    return items;
}

QList<BoardUser> members()
{
    BoardUser ann;
    ann.email = "ann.lee@example.com";
    BoardUser bob;
    bob.email = "bob@example.com";
    return {ann, bob};
}

// The renderer widget keeps its theme; so does the benchmark.
const TextTheme& theme()
{
    static const TextTheme value;
    return value;
}

void renderAndLayOut(const QString& text, const QList<BoardUser>& users, QTextDocument& document)
{
    const RichTextRenderer::Result result = RichTextRenderer::render(text, users);
    document.setTextWidth(cardWidth); // before the text goes in, so it is laid out once
    TextDocumentBuilder::build(result.text, theme(), &document);
    benchmark::DoNotOptimize(document.documentLayout()->documentSize());
}

void contentPass(benchmark::State& state)
{
    const QStringList items = typicalItems();
    const QList<BoardUser> users = members();
    for (auto _ : state) {
        for (const QString& item : items) {
            QTextDocument document;
            renderAndLayOut(item, users, document);
        }
    }
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK(contentPass)->Unit(benchmark::kMillisecond);

// The styled text alone, to tell the passes from Qt's layout.
void contentPassWithoutDocument(benchmark::State& state)
{
    const QStringList items = typicalItems();
    const QList<BoardUser> users = members();
    for (auto _ : state) {
        for (const QString& item : items)
            benchmark::DoNotOptimize(RichTextRenderer::render(item, users));
    }
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK(contentPassWithoutDocument)->Unit(benchmark::kMillisecond);

void qtMarkdownImport(benchmark::State& state)
{
    const QStringList items = typicalItems();
    for (auto _ : state) {
        for (const QString& item : items) {
            QTextDocument document;
            document.setTextWidth(cardWidth);
            document.setMarkdown(item);
            benchmark::DoNotOptimize(document.documentLayout()->documentSize());
        }
    }
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK(qtMarkdownImport)->Unit(benchmark::kMillisecond);

QString pathologicalInput(int shape)
{
    QString text;
    switch (shape) {
    case 0: // deep nesting of quotes and lists
        for (int i = 0; text.size() < 300; ++i)
            text += QString(i % 40, u' ') + (i % 2 ? "> " : "- ") + "x\n";
        break;
    case 1:
        text = QString(300, u'*');
        break;
    case 2:
        text = QString(300, u'[');
        break;
    default:
        while (text.size() < 300)
            text += "*[_`@1/1/2025 ";
        break;
    }
    return text.left(300);
}

// Each must stay well under 5 ms.
void pathological(benchmark::State& state)
{
    const QString text = pathologicalInput(int(state.range(0)));
    for (auto _ : state) {
        QTextDocument document;
        renderAndLayOut(text, members(), document);
    }
}
BENCHMARK(pathological)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
