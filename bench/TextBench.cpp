// The renderer's whole content pass (parse, passes, badges, mentions, document
// build and layout at card width) beside Qt's own markdown import of the same
// texts; 10 KB descriptions of one repeated shape, whose content pass must
// stay under 20 ms (the summary at the end gives the medians); and link-title
// parsing of 128 KiB pages; and the editor's work for one keystroke in a
// 10 KB item (typing rules and the link scan). Run: TextBench (QT_QPA_PLATFORM=offscreen is set
// when unset).
#include "text/EditorTextModel.h"
#include "text/LinkMetadataService.h"
#include "text/LinkTitler.h"
#include "text/RichTextRenderer.h"
#include "text/TextDocumentBuilder.h"

#include "MedianReporter.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>

#include "SampleItems.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace pellor;
using namespace pellor::bench;

namespace {

constexpr qreal cardWidth = 280;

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

// Descriptions of 10 KB made of one shape repeated: each run, list item,
// badge or mention is one more piece for every pass to handle.
struct LongShape {
    const char* name;
    QString unit;
    QString head = {}; // written once, before the units
};

const std::vector<LongShape>& longShapes()
{
    static const std::vector<LongShape> shapes{
        {"lines", QStringLiteral("a\n")},
        {"times", QStringLiteral("1:00 ")},
        {"list", QStringLiteral("- a\n")},
        {"ordered", QStringLiteral("1. a\n")},
        {"nested", QStringLiteral("- a\n  - b\n")},
        {"strong", QStringLiteral("**b** c ")},
        {"code", QStringLiteral("`c` d ")},
        {"links", QStringLiteral("[l](https://x.org/a) ")},
        {"mentions", QStringLiteral("@ann.lee ")},
        {"dates", QStringLiteral("2025-04-01 ")},
        {"words", QStringLiteral("plain words wrap ")},
        {"clock", QStringLiteral("%1 ")}, // every time a different one
        // A one-cell header over a delimiter row of thousands of cells.
        {"table", QStringLiteral("|-"), QStringLiteral("|a\n")},
        // An address followed by thousands of closing brackets.
        {"brackets", QStringLiteral(")"), QStringLiteral("see https://example.com/a")},
    };
    return shapes;
}

constexpr qsizetype longSize = 10 * 1024;
constexpr double longTargetMilliseconds = 20.0;

QString longText(const LongShape& shape)
{
    const QString& unit = shape.unit;
    QString text = shape.head;
    text.reserve(longSize + unit.size());
    for (int index = 0;; ++index) {
        const QString next = unit.contains(u'%')
            ? unit.arg(QStringLiteral("%1:%2").arg(index / 60 % 24).arg(index % 60, 2, 10, QLatin1Char('0')))
            : unit;
        if (text.size() + next.size() > longSize)
            return text;
        text += next;
    }
}

// The content pass alone over a 10 KB description.
void longDescription(benchmark::State& state)
{
    const LongShape& shape = longShapes().at(size_t(state.range(0)));
    const QString text = longText(shape);
    const QList<BoardUser> users = members();
    for (auto _ : state)
        benchmark::DoNotOptimize(RichTextRenderer::render(text, users));
    state.SetLabel(QStringLiteral("%1, %2 units").arg(QLatin1String(shape.name)).arg(text.size()).toStdString());
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(longDescription)->DenseRange(0, 13)->Unit(benchmark::kMillisecond);

// The same, laid out at card width.
void longDescriptionLaidOut(benchmark::State& state)
{
    const LongShape& shape = longShapes().at(size_t(state.range(0)));
    const QString text = longText(shape);
    const QList<BoardUser> users = members();
    for (auto _ : state) {
        QTextDocument document;
        renderAndLayOut(text, users, document);
    }
    state.SetLabel(QStringLiteral("%1, %2 units").arg(QLatin1String(shape.name)).arg(text.size()).toStdString());
}
BENCHMARK(longDescriptionLaidOut)->DenseRange(0, 13)->Unit(benchmark::kMillisecond);

// One keystroke at the end of a 10 KB item in the editor: the typing rules
// over the whole text, then the link scan of the settled text.
void longKeystroke(benchmark::State& state)
{
    const LongShape& shape = longShapes().at(size_t(state.range(0)));
    const QString text = longText(shape);
    EditorTextModel model;
    model.setBoundText(text);
    LinkTitler links;
    links.scanLinks(model.boundText());
    for (auto _ : state) {
        const QString typed = model.editorText() + u'x';
        model.setEditorText(typed, TextRange{typed.size(), 0});
        benchmark::DoNotOptimize(links.scanLinks(model.boundText(), LinkTitler::Typing{typed.size(), typed.size() - 1, typed.size()}));
        state.PauseTiming();
        model.setBoundText(text); // back to the 10 KB text for the next keystroke
        state.ResumeTiming();
    }
    state.SetLabel(QStringLiteral("%1, %2 units").arg(QLatin1String(shape.name)).arg(text.size()).toStdString());
}
BENCHMARK(longKeystroke)->DenseRange(0, 13)->Unit(benchmark::kMillisecond);

// Link titles: one page at the 128 KiB limit, parsed for a generic site and
// for the movie site (structured data, meta tags), in shapes that broke
// hand-written scanners.
QByteArray largePage(int shape)
{
    const QByteArray units[] = {
        R"(<script type="application/ld+json">{"@type":"Movie",)", // unclosed scripts
        "<div><span>",                                               // deep nesting
        "<b id=x><i>",                                               // formatting tags
        R"(<meta property="og:title" content="x">)",                 // many meta tags
        "&amp;&hearts;&#x1F600; text ",                              // references
    };
    QByteArray page = "<title>Heat</title>";
    const QByteArray& unit = units[shape];
    while (page.size() + unit.size() <= LinkMetadataService::maxBodyBytes)
        page += unit;
    return page;
}

void linkPageParse(benchmark::State& state)
{
    const QString html = QString::fromUtf8(largePage(int(state.range(0))));
    const LinkMetadataService movieSite(QStringLiteral("127.0.0.1"));
    const QUrl url(QStringLiteral("http://127.0.0.1/title"));
    for (auto _ : state)
        benchmark::DoNotOptimize(movieSite.parseMetadata(html, url));
    state.SetBytesProcessed(state.iterations() * LinkMetadataService::maxBodyBytes);
}
BENCHMARK(linkPageParse)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The table, then each 10 KB shape's median content pass against the 20 ms
// target, with the time Qt's document layout adds beside it.
class VerdictReporter : public MedianReporter {
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        for (size_t shape = 0; shape < longShapes().size(); ++shape) {
            const std::string arg = "/" + std::to_string(shape);
            const double pass = medianTime("longDescription" + arg);
            const double passCpu = medianCpuTime("longDescription" + arg);
            const double laidOut = medianTime("longDescriptionLaidOut" + arg);
            const double keystroke = medianTime("longKeystroke" + arg);
            if (pass > 0)
                std::printf("10 KB %-9s content pass %6.2f ms (processor %6.2f ms) %s\n", longShapes()[shape].name,
                            pass, passCpu, pass < longTargetMilliseconds ? "under 20 ms" : "OVER the 20 ms target");
            if (laidOut > 0)
                std::printf("10 KB %-9s with Qt's document layout at card width: %6.2f ms\n", longShapes()[shape].name,
                            laidOut);
            if (keystroke > 0)
                std::printf("10 KB %-9s one keystroke in the editor %6.2f ms %s\n", longShapes()[shape].name, keystroke,
                            keystroke < longTargetMilliseconds ? "under 20 ms" : "OVER the 20 ms target");
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<char*> args = withInterleavedRepetitions(argc, argv);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    VerdictReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
