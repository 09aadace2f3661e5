/*
 * Builds a fixed-width panel of rows, each with rendered markdown beside the characters to type,
 * and a thin line between rows. Everything is made in the constructor from the given entries,
 * which are not kept, and the widgets are children of the panel. Painting only fills the
 * background behind them.
 */
#include "text/MarkdownCheatsheetView.h"

#include "text/MarkdownRenderer.h"
#include "ui/Palette.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace pellor {

QList<MarkdownCheatsheetView::Entry> MarkdownCheatsheetView::defaultEntries()
{
    // The link row shows a short placeholder target but renders a full address. Rows without a
    // rendered text render their example.
    return {
        {QStringLiteral("bold"), QStringLiteral("Bold"), QStringLiteral("**bold**"), std::nullopt},
        {QStringLiteral("italic"), QStringLiteral("Italic"), QStringLiteral("*italic*"), std::nullopt},
        {QStringLiteral("link"), QStringLiteral("Link"), QStringLiteral("[name](link)"),
         QStringLiteral("[name](https://example.com)")},
        {QStringLiteral("code"), QStringLiteral("Highlight"), QStringLiteral("`highlight`"), std::nullopt},
        {QStringLiteral("strikethrough"), QStringLiteral("Strike Through"), QStringLiteral("~~strike~~"), std::nullopt},
        {QStringLiteral("list"), QStringLiteral("List"), QStringLiteral("- list"), QStringLiteral("- list")},
    };
}

MarkdownCheatsheetView::MarkdownCheatsheetView(const QList<Entry>& entries, QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(panelWidth);
    auto* panel = new QVBoxLayout(this);
    panel->setContentsMargins(20, 20, 20, 20);
    panel->setSpacing(0);
    // Ids must differ, as the last row is recognised by its id and gets no line below it: the six
    // default entries give five dividers.
    const QString lastId = entries.isEmpty() ? QString() : entries.last().id;
    for (const Entry& entry : entries) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 8, 0, 8);
        row->setSpacing(16);

        auto* rendered = new MarkdownRenderer(entry.renderedMarkdown.value_or(entry.example), {}, this);
        // The margins leave 280 of the 320 units, and both minimum widths with the spacing take
        // 140 + 16 + 120 = 276, so neither column can grow much.
        rendered->setMinimumWidth(140);
        rendered->setAccessibleName(entry.title + QStringLiteral(" example"));
        rendered->setObjectName(entry.id);
        row->addWidget(rendered, 1, Qt::AlignVCenter);

        auto* syntax = new QLabel(entry.example, this);
        // Plain text keeps the label from reading an example as rich text.
        syntax->setTextFormat(Qt::PlainText);
        syntax->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        syntax->setAlignment(Qt::AlignCenter);
        syntax->setMinimumWidth(120);
        syntax->setAccessibleName(entry.title + QStringLiteral(" markdown syntax"));
        QPalette palette = syntax->palette();
        palette.setColor(QPalette::WindowText, Palette::withAlpha(Palette::primaryText(), 0.7));
        syntax->setPalette(palette);
        row->addWidget(syntax, 1, Qt::AlignVCenter);
        panel->addLayout(row);

        if (entry.id != lastId) {
            auto* divider = new QFrame(this);
            divider->setFrameShape(QFrame::NoFrame);
            divider->setFixedHeight(1);
            // A frame without a shape draws nothing itself; the visible line is its filled
            // background, one unit high.
            divider->setAutoFillBackground(true);
            QPalette line = divider->palette();
            line.setColor(QPalette::Window, Palette::hairline());
            divider->setPalette(line);
            panel->addWidget(divider);
            ++m_dividers;
        }
    }
    // Spare height gathers below the rows instead of spreading them apart.
    panel->addStretch();
}

void MarkdownCheatsheetView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::itemCardBackground());
}

} // namespace pellor
