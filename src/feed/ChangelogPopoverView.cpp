/*
 * Shows the changelog as one of three pages: a spinner, a scrolling list of versions, or a message
 * with a retry button. The view model holds the data and its signals drive the view: new entries
 * rebuild the rows and then choose the page, while loading and error changes only choose the page.
 * The first show asks the model to load if it has no entries and is not loading already. Links in
 * the change lines are handed to the desktop only when their scheme is web.
 */
#include "feed/ChangelogPopoverView.h"

#include "BuildConfig.h"
#include "feed/ChangelogViewModel.h"
#include "feed/FeedText.h"
#include "text/MarkdownRenderer.h"
#include "ui/ActionButton.h"
#include "ui/Icons.h"
#include "ui/PaddedDivider.h"
#include "ui/Palette.h"
#include "ui/Popover.h"
#include "ui/Spinner.h"
#include "ui/LinkRouter.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pellor {

namespace {

// A small filled circle in front of each change line.
class Bullet : public QWidget {
public:
    explicit Bullet(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(6, 10);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::primaryText());
        // The circle fills the lower 6 of the widget's 10 pixels; the 4 above it push the dot down
        // towards the middle of the first text line, as the row aligns it to the top.
        painter.drawEllipse(QRectF(0, 4, 6, 6));
    }
};

// The version pill: rounded, lightly filled.
class Pill : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withAlpha(Palette::secondaryLabel(), 0.15));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        // The fill is painted first so the text lands on top of it, and this painter must end
        // before QLabel opens its own on the same widget.
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

// The view owns the model, which must not be null because it is connected to and read here.
// Without a current version, a note replaces the pill and no entry in the list is marked as the
// current build.
ChangelogPopoverView::ChangelogPopoverView(std::unique_ptr<ChangelogViewModel> model,
                                           std::optional<QString> currentVersion, QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_currentVersion(std::move(currentVersion))
{
    setMinimumSize(360, 360);
    setMaximumSize(420, 520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(FeedText::label(QStringLiteral("Changelog"), FeedText::font(this, 20, QFont::Bold), Palette::primaryText(), this));
    titleRow->addStretch();
    if (m_currentVersion) {
        m_versionPill = new Pill(this);
        m_versionPill->setTextFormat(Qt::PlainText);
        m_versionPill->setText(QStringLiteral("Your version: v") + *m_currentVersion);
        m_versionPill->setFont(FeedText::font(this, 12));
        m_versionPill->setContentsMargins(10, 4, 10, 4);
        QPalette palette = m_versionPill->palette();
        palette.setColor(QPalette::WindowText, Palette::secondaryLabel());
        m_versionPill->setPalette(palette);
        titleRow->addWidget(m_versionPill);
    }
    header->addLayout(titleRow);
    if (!m_currentVersion)
        header->addWidget(FeedText::label(QStringLiteral("You're running a build that might not match the list below."),
                                     FeedText::font(this, 12), Palette::secondaryLabel(), this));
    column->addLayout(header);
    column->addWidget(new PaddedDivider(Palette::hairline(), 0, this));

    m_stack = new QStackedWidget(this);
    // The pages are created without a parent; adding them to the stack below gives them one, and
    // with it an owner.
    m_loading = new QWidget;
    auto* loading = new QVBoxLayout(m_loading);
    loading->setSpacing(8);
    loading->addStretch();
    auto* spinner = new Spinner(m_loading, 20);
    spinner->start();
    loading->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* refreshing = FeedText::label(QStringLiteral("Refreshing changelog…"), FeedText::font(this, 12), Palette::secondaryLabel(),
                                  m_loading);
    loading->addWidget(refreshing, 0, Qt::AlignHCenter);
    loading->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the width of the scroll area, so long change lines wrap, which matters
    // because the horizontal scroll bar is off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(360);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 4, 0);
    m_listLayout->setSpacing(18);
    scroll->setWidget(m_list);

    m_empty = new QWidget;
    auto* empty = new QVBoxLayout(m_empty);
    empty->setSpacing(8);
    empty->addStretch();
    auto* noEntries = FeedText::label(QStringLiteral("No changelog entries available."), FeedText::font(this, 13),
                                 Palette::primaryText(), m_empty);
    empty->addWidget(noEntries, 0, Qt::AlignHCenter);
    m_emptyMessage = FeedText::label(QString(), FeedText::font(this, 12), Palette::secondaryLabel(), m_empty);
    m_emptyMessage->setWordWrap(true);
    m_emptyMessage->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_emptyMessage);
    auto* retry = new ActionButton(QStringLiteral("Retry"), ActionButtonStyle::Variant::Secondary, m_empty);
    // The button does not switch pages itself; the page follows from the model's signals.
    connect(retry, &QAbstractButton::clicked, this, [this] { m_model->load(); });
    empty->addWidget(retry, 0, Qt::AlignHCenter);
    empty->addStretch();

    // The order of these three calls must match the numeric values of Body, since refresh() uses
    // the value as the page index: loading is 0, the list 1 and the empty page 2.
    m_stack->addWidget(m_loading);
    m_stack->addWidget(scroll);
    m_stack->addWidget(m_empty);
    column->addWidget(m_stack, 1);

    // The rows are replaced before the page is chosen, so the list page does not come up with the
    // previous rows.
    connect(m_model.get(), &ChangelogViewModel::entriesChanged, this, [this] {
        rebuildList();
        refresh();
    });
    connect(m_model.get(), &ChangelogViewModel::isLoadingChanged, this, &ChangelogPopoverView::refresh);
    connect(m_model.get(), &ChangelogViewModel::errorMessageChanged, this, &ChangelogPopoverView::refresh);
    refresh();
}

// Creates its own model and takes the version compiled into the build, so this form has the pill
// and not the note.
ChangelogPopoverView::ChangelogPopoverView(QWidget* parent)
    : ChangelogPopoverView(std::make_unique<ChangelogViewModel>(), QString::fromUtf8(build::version), parent)
{
}

// Defined here because the unique_ptr can delete the model only where ChangelogViewModel is a
// complete type.
ChangelogPopoverView::~ChangelogPopoverView() = default;

bool ChangelogPopoverView::opensLink(const QUrl& url)
{
    return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
}

void ChangelogPopoverView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again; only the first may start a load, and
    // after that the retry button is the view's way to ask for one.
    if (m_appeared)
        return;
    m_appeared = true;
    if (m_model->entries().isEmpty() && !m_model->isLoading())
        m_model->load();
}

void ChangelogPopoverView::refresh()
{
    // Loading takes precedence over existing entries, so a reload covers the list with the
    // spinner. Entries take precedence over an error: the message sits on the empty page and is
    // seen only when there is nothing to list.
    if (m_model->isLoading())
        m_body = Body::Loading;
    else if (!m_model->entries().isEmpty())
        m_body = Body::List;
    else
        m_body = Body::Empty;
    m_stack->setCurrentIndex(int(m_body));
    m_emptyMessage->setText(m_model->errorMessage().value_or(QString()));
    m_emptyMessage->setVisible(m_model->errorMessage().has_value());
}

void ChangelogPopoverView::rebuildList()
{
    // takeAt() hands over the layout item but not its widget, so both are deleted; deleting a
    // block also removes the labels and bullets inside it. The closing stretch has no widget, and
    // deleting null does nothing.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_markedVersions.clear();
    // The scheme is tested first, so for a refused link openUrl() is not called and the handler
    // returns false.
    const LinkRouter webOnly([](const QUrl& url) { return opensLink(url) && QDesktopServices::openUrl(url); }, {});
    QFont lineFont = font();
    lineFont.setPointSizeF(11);
    for (const ChangelogEntry& entry : m_model->entries()) {
        auto* block = new QWidget(m_list);
        auto* blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        blockLayout->setSpacing(8);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        titleRow->addWidget(FeedText::label(entry.version, FeedText::font(this, 14, QFont::DemiBold), Palette::primaryText(), block));
        // The texts must be identical: a current version of "1.2" does not mark an entry named
        // "1.2.0".
        if (m_currentVersion && *m_currentVersion == entry.version) {
            m_markedVersions.append(entry.version);
            auto* seal = new QLabel(block);
            seal->setPixmap(Icons::pixmap(QStringLiteral("seal-check"), QSize(12, 12), Palette::accentColor(),
                                          devicePixelRatioF()));
            titleRow->addWidget(seal);
            titleRow->addWidget(FeedText::label(QStringLiteral("current build"), FeedText::font(this, 11), Palette::accentColor(), block));
        }
        titleRow->addStretch();
        blockLayout->addLayout(titleRow);
        for (const QString& line : entry.changes) {
            auto* lineRow = new QHBoxLayout;
            lineRow->setSpacing(8);
            // Top alignment keeps the bullet beside the first line when the text wraps over
            // several.
            lineRow->addWidget(new Bullet(block), 0, Qt::AlignTop);
            auto* text = new MarkdownRenderer(line, {}, block);
            text->setLinkRouter(webOnly);
            text->setBaseFont(lineFont);
            lineRow->addWidget(text, 1);
            blockLayout->addLayout(lineRow);
        }
        m_listLayout->addWidget(block);
    }
    // Takes up the spare height so that a short list stays at the top. The next rebuild removes it
    // along with the blocks, so stretches do not pile up.
    m_listLayout->addStretch();
}

} // namespace pellor
