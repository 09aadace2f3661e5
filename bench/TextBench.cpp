// The renderer's whole content pass (parse, passes, badges, mentions, document
// build and layout at card width) beside Qt's own markdown import of the same
// texts; 10 KB descriptions of one repeated shape, whose content pass must
// stay under 20 ms (the summary at the end gives the medians); and link-title
// parsing of 128 KiB pages; and the editor's work for one keystroke in a
// 10 KB item (typing rules and the link scan), a 10 KB paste, a keystroke
// after an undo that keeps thousands of sequences as written, and a link
// title arriving among hundreds in flight. Run: TextBench
// (QT_QPA_PLATFORM=offscreen is set when unset).
#include "text/EditorTextModel.h"
#include "text/EditorViewModel.h"
#include "text/LinkMetadataService.h"
#include "text/LinkTitler.h"
#include "text/RichTextRenderer.h"
#include "text/TextDocumentBuilder.h"

#include "MedianReporter.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>

#include <qcorotimer.h>

#include "SampleItems.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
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
        // A one-cell table over one body row of thousands of cells.
        {"table row", QStringLiteral("|"), QStringLiteral("|a\n|-\n")},
        // A table as wide as 10 KB allows: three rows of 1,700 cells.
        {"wide table", QStringLiteral("b|"), QStringLiteral("a|").repeated(1700) + u'\n' + QStringLiteral("-|").repeated(1700) + u'\n'},
        // Deep links, each a different one, and one link repeated.
        {"deep links", QStringLiteral("pellor://board/%1?name=Board%20%1 ")},
        {"deep link", QStringLiteral("pellor://board/plan ")},
        // Web addresses, each a different one, all waiting for their titles.
        {"web links", QStringLiteral("https://x.example/%1 ")},
        // Sequences the typing rules replace.
        {"replaced", QStringLiteral("-> (c) ... ")},
    };
    return shapes;
}

int longShapeCount()
{
    return int(longShapes().size());
}

int longShapeIndex(const char* name)
{
    const auto& shapes = longShapes();
    const auto found = std::find_if(shapes.begin(), shapes.end(), [&](const LongShape& shape) { return std::strcmp(shape.name, name) == 0; });
    return int(found - shapes.begin());
}

constexpr qsizetype longSize = 10 * 1024;
constexpr double longTargetMilliseconds = 20.0;
constexpr double editTargetMilliseconds = 16.0;

QString longText(const LongShape& shape)
{
    const QString& unit = shape.unit;
    QString text = shape.head;
    text.reserve(longSize + unit.size());
    for (int index = 0;; ++index) {
        QString next = unit;
        if (unit == u"%1 ")
            next = unit.arg(QStringLiteral("%1:%2").arg(index / 60 % 24).arg(index % 60, 2, 10, QLatin1Char('0')));
        else if (unit.contains(u"%1"))
            next = unit.arg(index);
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
BENCHMARK(longDescription)->DenseRange(0, longShapeCount() - 1)->Unit(benchmark::kMillisecond);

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
BENCHMARK(longDescriptionLaidOut)->DenseRange(0, longShapeCount() - 1)->Unit(benchmark::kMillisecond);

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
BENCHMARK(longKeystroke)->DenseRange(0, longShapeCount() - 1)->Unit(benchmark::kMillisecond);

// Link titles that answer on a later turn of the event loop, as the network does.
EditorViewModel::MetadataFetch laterAnswers()
{
    return [](QUrl) -> QCoro::Task<std::optional<LinkMetadata>> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return std::nullopt;
    };
}

// The whole 10 KB pasted into an empty editor: one edit, with the typing
// rules, deep links titled at once and every web link sent for its title.
void longPaste(benchmark::State& state)
{
    const LongShape& shape = longShapes().at(size_t(state.range(0)));
    const QString text = longText(shape);
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<EditorViewModel>();
        model->setMetadataFetch(laterAnswers());
        state.ResumeTiming();
        model->editorEdited(text, TextRange{text.size(), 0});
        benchmark::DoNotOptimize(model->remainingCharacters());
        state.PauseTiming();
        QCoreApplication::processEvents(); // the answers, outside the edit
        state.ResumeTiming();
    }
    state.SetLabel(QStringLiteral("%1, %2 units").arg(QLatin1String(shape.name)).arg(text.size()).toStdString());
}
BENCHMARK(longPaste)->DenseRange(0, longShapeCount() - 1)->Unit(benchmark::kMillisecond);

// A 10 KB paste whose replacements one undo took back, so every sequence in
// it is kept as written; then one keystroke at the end (typed and deleted
// in turn, so the text keeps its size). Second argument 0: the same paste
// without the undo, as the yardstick.
void keptKeystroke(benchmark::State& state)
{
    const QString text = longText(longShapes().at(size_t(state.range(0))));
    const bool undone = state.range(1) != 0;
    EditorViewModel model;
    model.setMetadataFetch({});
    model.editorEdited(text, TextRange{text.size(), 0});
    if (undone)
        model.editorRestored(text, TextRange{text.size(), 0});
    const QString base = model.editorText();
    const QString typed = base + u'x';
    int64_t iteration = 0;
    for (auto _ : state) {
        if (iteration++ % 2 == 0)
            model.editorEdited(typed, TextRange{typed.size(), 0});
        else
            model.editorEdited(base, TextRange{base.size(), 0});
        benchmark::DoNotOptimize(model.remainingCharacters());
    }
    const bool kept = model.text() == text || model.text() == text + u'x';
    state.SetLabel(undone ? (kept ? "all kept as written" : "NOT all kept") : "replaced");
}
BENCHMARK(keptKeystroke)->Args({longShapeIndex("replaced"), 1})->Args({longShapeIndex("replaced"), 0})->Unit(benchmark::kMillisecond);

// One title arriving while every address of a 10 KB paste waits for its
// own: the link converted, the typing rules and the scan of the new text.
void titleAnswer(benchmark::State& state)
{
    const QString text = longText(longShapes().at(size_t(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        EditorTextModel model;
        model.setBoundText(text);
        LinkTitler links;
        const LinkTitler::ScanResult scan = links.scanLinks(model.boundText());
        const LinkTitler::PendingFetch& fetch = scan.fetches.at(scan.fetches.size() / 2);
        LinkMetadata metadata;
        metadata.url = fetch.url;
        metadata.title = QStringLiteral("A page");
        state.ResumeTiming();
        model.setBoundText(links.applyFetchedMetadata(metadata, fetch.linkText, model.boundText()));
        benchmark::DoNotOptimize(links.scanLinks(model.boundText()));
    }
    state.SetLabel(QStringLiteral("%1 addresses").arg(text.count(QStringLiteral("https://"))).toStdString());
}
BENCHMARK(titleAnswer)->Arg(longShapeIndex("web links"))->Unit(benchmark::kMillisecond);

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
            const double paste = medianTime("longPaste" + arg);
            const double pasteCpu = medianCpuTime("longPaste" + arg);
            if (pass > 0)
                std::printf("10 KB %-9s content pass %6.2f ms (processor %6.2f ms) %s\n", longShapes()[shape].name,
                            pass, passCpu, pass < longTargetMilliseconds ? "under 20 ms" : "OVER the 20 ms target");
            if (laidOut > 0)
                std::printf("10 KB %-9s with Qt's document layout at card width: %6.2f ms\n", longShapes()[shape].name,
                            laidOut);
            if (keystroke > 0)
                std::printf("10 KB %-9s one keystroke in the editor %6.2f ms %s\n", longShapes()[shape].name, keystroke,
                            keystroke < editTargetMilliseconds ? "under 16 ms" : "OVER the 16 ms target");
            if (paste > 0)
                std::printf("10 KB %-9s pasted in one edit %6.2f ms (processor %6.2f ms) %s\n", longShapes()[shape].name,
                            paste, pasteCpu, paste < editTargetMilliseconds ? "under 16 ms" : "OVER the 16 ms target");
        }
        const std::string replaced = std::to_string(longShapeIndex("replaced"));
        for (const std::string& name : {"keptKeystroke/" + replaced + "/1", "keptKeystroke/" + replaced + "/0",
                                       "titleAnswer/" + std::to_string(longShapeIndex("web links"))}) {
            const double wall = medianTime(name);
            if (wall > 0)
                std::printf("%-20s %6.2f ms (processor %6.2f ms) %s\n", name.c_str(), wall, medianCpuTime(name),
                            wall < editTargetMilliseconds ? "under 16 ms" : "OVER the 16 ms target");
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    VerdictReporter reporter;
    return runInterleaved(argc, argv, &reporter);
}
