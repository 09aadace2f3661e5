/*
 * Shows the notification feed as a fixed-width popover: a header over a stack that holds an error
 * view, a scrolling list or an empty view. Changes in the feed rebuild the rows and then refresh
 * the header, the chosen view and the height; changes in loading or error state only refresh. Row
 * clicks go out to the feed model and the router, and the results come back as signals. The
 * popover's height follows its content, capped by the host window's height, which is read on show
 * and on the host's resizes.
 */
#include "feed/NotificationPopoverView.h"

#include "api/ApiError.h"
#include "feed/FeedText.h"
#include "feed/NotificationRouter.h"
#include "feed/NotificationRowView.h"
#include "feed/NotificationViewModel.h"
#include "ui/ActionButton.h"
#include "ui/HoverHighlightModifier.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/PaddedDivider.h"
#include "ui/Palette.h"
#include "ui/Spinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace pellor {

namespace {

QLabel* symbol(const QString& name, int side, const QColor& tint, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    // Rendered once, at the parent's pixel ratio at the time of the call.
    label->setPixmap(Icons::pixmap(name, QSize(side, side), tint, parent->devicePixelRatioF()));
    return label;
}

// A plain text button in the accent colour, greyed while disabled.
class TextButton : public QPushButton {
public:
    TextButton(const QString& text, QWidget* parent)
        : QPushButton(text, parent)
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // Replaces the style's painting altogether, so no frame, hover or pressed look appears, only
    // the text.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(isEnabled() ? Palette::accentColor() : Palette::withAlpha(Palette::secondaryLabel(), 0.6));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 4, fontMetrics().height() + 4}; }
};

} // namespace

NotificationPopoverView::NotificationPopoverView(NotificationViewModel& feed, NotificationRouter& router,
                                                 ModelContext& context, QWidget* hostWindow, QWidget* parent)
    : QWidget(parent)
    , m_feed(feed)
    , m_router(router)
    , m_context(context)
    , m_host(hostWindow)
{
    // updateHeight() measures wrapped text at this same width, so the two must stay equal.
    setFixedWidth(popoverWidth);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::windowBackground());
    setPalette(background);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // The header must stay the first item: updateHeight() finds it at index 0 and adds one pixel
    // for the divider that follows.
    stack->addWidget(buildHeader());
    stack->addWidget(new PaddedDivider(Palette::hairline(), 0, this));

    m_stack = new QStackedWidget(this);
    // Both views are made without a parent and pass to the stack when added to it. They must exist
    // before the first refresh(), which writes to the error text and picks the current view.
    m_errorView = buildErrorView();
    m_emptyView = buildEmptyView();
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsHolder = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rowsHolder);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // This stretch stays the last item for the popover's lifetime. It keeps a short list at the
    // top, and rebuildRows() counts on it.
    m_rowsLayout->addStretch();
    m_scroll->setWidget(m_rowsHolder);
    m_stack->addWidget(m_errorView);
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(m_emptyView);
    stack->addWidget(m_stack, 1);

    // Rows come first, because refresh() ends by measuring the layout they sit in.
    connect(&m_feed, &NotificationViewModel::feedChanged, this, [this] {
        rebuildRows();
        refresh();
    });
    connect(&m_feed, &NotificationViewModel::isLoadingChanged, this, &NotificationPopoverView::refresh);
    connect(&m_feed, &NotificationViewModel::lastErrorChanged, this, &NotificationPopoverView::refresh);
    rebuildRows();
    refresh();
}

// Besides building the header, this fills the subtitle, Read All and spinner pointers that
// refresh() uses, so it has to run before the first refresh.
QWidget* NotificationPopoverView::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(0);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(FeedText::label(QStringLiteral("Notifications"), FeedText::font(this, 16, QFont::DemiBold),
                                 Palette::primaryText(), header));
    // The text is left empty here; refresh() writes the count and hides the label when nothing is
    // unread.
    m_subtitle = FeedText::label(QString(), FeedText::font(this, 12, QFont::Medium), Palette::secondaryLabel(), header);
    titles->addWidget(m_subtitle);
    row->addLayout(titles);
    row->addStretch();

    m_readAll = new TextButton(QStringLiteral("Read All"), header);
    m_readAll->setFont(FeedText::font(this, 12, QFont::DemiBold));
    m_readAll->setToolTip(QStringLiteral("Mark all notifications as read"));
    connect(m_readAll, &QAbstractButton::clicked, this, [this] { m_feed.markAllRead(); });
    row->addWidget(m_readAll);
    row->addSpacing(6);

    m_refresh = new IconButton(QStringLiteral("refresh"), QStringLiteral("Refresh now"), header, 14);
    m_refresh->setFixedSize(24, 24);
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_feed.loadFeed(); });
    row->addWidget(m_refresh);

    m_spinner = new Spinner(header, 14);
    row->addSpacing(6);
    row->addWidget(m_spinner);
    return header;
}

// The title and button are fixed, while the message label is kept in m_errorText for refresh() to
// fill.
QWidget* NotificationPopoverView::buildErrorView()
{
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(12, 36, 12, 12);
    column->setSpacing(8);
    column->addWidget(symbol(QStringLiteral("warning"), 26, QColor(0xFF, 0x9F, 0x0A), view));
    auto* title = FeedText::label(QStringLiteral("Couldn't load notifications"), FeedText::font(this, 14, QFont::DemiBold),
                             Palette::primaryText(), view);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    m_errorText = FeedText::label(QString(), FeedText::font(this, 12), Palette::secondaryLabel(), view);
    m_errorText->setAlignment(Qt::AlignCenter);
    // Wrapping makes the view's height depend on its width, which is why updateHeight() asks for
    // the height at the popover's width.
    m_errorText->setWordWrap(true);
    m_errorText->setContentsMargins(18, 0, 18, 0);
    column->addWidget(m_errorText);
    auto* retry = new ActionButton(QStringLiteral("Try Again"), ActionButtonStyle::Variant::Secondary, view);
    connect(retry, &QAbstractButton::clicked, this, [this] { m_feed.loadFeed(); });
    column->addSpacing(4);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch();
    return view;
}

QWidget* NotificationPopoverView::buildEmptyView()
{
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(12, 36, 12, 24);
    column->setSpacing(8);
    column->addWidget(symbol(QStringLiteral("bell"), 26, Palette::withAlpha(Palette::secondaryLabel(), 0.7), view));
    auto* title = FeedText::label(QStringLiteral("You're all caught up"), FeedText::font(this, 14, QFont::DemiBold),
                             Palette::primaryText(), view);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* text = FeedText::label(QStringLiteral("We'll let you know when there's something new to review."),
                            FeedText::font(this, 12), Palette::secondaryLabel(), view);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setContentsMargins(18, 0, 18, 0);
    column->addWidget(text);
    column->addStretch();
    return view;
}

QAbstractButton* NotificationPopoverView::readAllButton() const
{
    return m_readAll;
}

// An error takes over the body only when there is nothing else to show. Three items and an error
// give List, so a failed reload leaves the old rows up; no items and an error give Error; no items
// and a blank error give Empty. Loading has no body of its own and shows only in the header's
// spinner.
NotificationPopoverView::Body NotificationPopoverView::bodyFor(const NotificationFeed& feed,
                                                               const std::optional<QString>& lastError)
{
    if (lastError && !trimmedText(*lastError).isEmpty() && feed.items.isEmpty())
        return Body::Error;
    if (!feed.items.isEmpty())
        return Body::List;
    return Body::Empty;
}

// Sorts its own copy and leaves the feed's order alone. The sort is stable, so items with equal
// times keep the order in which the feed had them.
QList<NotificationItem> NotificationPopoverView::newestFirst(QList<NotificationItem> items)
{
    std::stable_sort(items.begin(), items.end(), [](const NotificationItem& a, const NotificationItem& b) {
        return a.createdAt > b.createdAt;
    });
    return items;
}

// With 600 available, content of 300 gives 300 and content of 900 gives 600. A measure of zero or
// less means nothing could be measured and gives fallbackHeight, which is capped in the same way.
int NotificationPopoverView::popoverHeight(int measuredContentHeight, int maxAvailableHeight)
{
    return std::min(maxAvailableHeight, measuredContentHeight > 0 ? measuredContentHeight : fallbackHeight);
}

QList<QWidget*> NotificationPopoverView::rows() const
{
    QList<QWidget*> rows;
    for (int index = 0; index < m_rowsLayout->count(); ++index) {
        // Dividers fail the cast, and the stretch has no widget, so both are passed over and the
        // rows come out in display order.
        if (auto* row = qobject_cast<NotificationRowView*>(m_rowsLayout->itemAt(index)->widget()))
            rows.append(row);
    }
    return rows;
}

// Brings the header and body in line with the model without touching the rows. It can be run at
// any time after construction of the views, as it reads its whole state from the feed.
void NotificationPopoverView::refresh()
{
    const NotificationFeed& feed = m_feed.feed();
    const bool hasUnread = feed.unreadCount >= 1;
    m_subtitle->setVisible(hasUnread);
    m_subtitle->setText(QStringLiteral("%1 unread in the last 7 days").arg(feed.unreadCount));
    m_readAll->setVisible(hasUnread);
    // Disabled but still visible during a load, so the header doesn't shift.
    m_readAll->setEnabled(!m_feed.isLoading());
    m_spinner->setVisible(m_feed.isLoading());
    if (m_feed.isLoading())
        m_spinner->start();
    else
        m_spinner->stop();

    m_body = bodyFor(feed, m_feed.lastError());
    // Written even when another view is showing. It precedes updateHeight(), whose measure of the
    // error view depends on this text.
    m_errorText->setText(m_feed.lastError().value_or(QString()));
    m_stack->setCurrentWidget(m_body == Body::Error ? m_errorView : m_body == Body::List ? static_cast<QWidget*>(m_scroll)
                                                                                          : m_emptyView);
    // Last, because the height depends on the header parts shown above and on m_body.
    updateHeight();
}

// Discards the old rows and makes new ones from the feed. It does not update the height; the
// callers run refresh() afterwards for that.
void NotificationPopoverView::rebuildRows()
{
    // Stops at one item, the trailing stretch. Taking an item out of a layout hands it to the
    // caller and deleting it leaves its widget alive, so both are deleted.
    while (m_rowsLayout->count() > 1) {
        QLayoutItem* item = m_rowsLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    int at = 0;
    const QList<NotificationItem> items = newestFirst(m_feed.feed().items);
    for (const NotificationItem& item : items) {
        // The callbacks hold plain pointers to the model and the router, which therefore must
        // outlive the rows.
        NotificationViewModel* feed = &m_feed;
        NotificationRouter* router = &m_router;
        auto* row = new NotificationRowView(
            NotificationTitle::compose(item, m_router.boardName(item)), item, m_context,
            [feed](const NotificationItem& notification) { feed->markRead(notification); },
            [router](const NotificationItem& notification, const std::optional<NotificationItemDetails>& details) {
                router->select(notification, details);
            },
            m_rowsHolder);
        HoverHighlightModifier::install(row,
                                        HoverHighlightStyle::background(Palette::withAlpha(Palette::systemGray(), 0.3), 0));
        auto* divider = new PaddedDivider(Palette::hairline(), 12, m_rowsHolder);
        // Inserting by index keeps the pairs ahead of the stretch: the first row goes to 0 and its
        // divider to 1, the second row to 2 and its divider to 3. The last row gets a divider as
        // well.
        m_rowsLayout->insertWidget(at++, row);
        m_rowsLayout->insertWidget(at++, divider);
        // A layout shows the widgets it is given in an open popover only on
        // the next turn of the event loop, and counts hidden ones as nothing:
        // shown now, the height measured next counts them.
        row->show();
        divider->show();
    }
}

// Sets the popover's height from the view now in the body plus the header. It needs m_body, the
// rows and the header's visibility to be up to date.
void NotificationPopoverView::updateHeight()
{
    // Measured as laid out at the popover's width: a row whose text wraps is
    // as tall as its lines there, not as its preferred size guesses.
    const auto heightAt = [](QLayout* layout) {
        return layout->hasHeightForWidth() ? layout->totalHeightForWidth(popoverWidth) : layout->totalSizeHint().height();
    };
    int content = 0;
    if (m_body == Body::List) {
        // The rows' own layout is measured, not the scroll area, since the full length of the list
        // is wanted before the cap is applied.
        content = heightAt(m_rowsLayout);
    } else {
        QWidget* view = m_body == Body::Error ? m_errorView : m_emptyView;
        content = heightAt(view->layout());
    }
    // The header and the rule under it, the header laid out anew first: its
    // subtitle and Read All may have just come or gone.
    QWidget* header = layout()->itemAt(0)->widget();
    // Without this, the size hint below could still be the one from before the visibility changes.
    header->layout()->activate();
    const int chrome = header->sizeHint().height() + 1;
    // Content of 240 under a header of 52 asks for 240 + 53 = 293. Content of 0 is passed on as 0,
    // not 53, so that popoverHeight() chooses its fallback.
    setFixedHeight(popoverHeight(content > 0 ? content + chrome : 0, m_maxAvailableHeight));
}

void NotificationPopoverView::measureHost()
{
    // With no host, the height limit keeps the value it had.
    if (!m_host)
        return;
    m_maxAvailableHeight = m_host->height();
    updateHeight();
}

void NotificationPopoverView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The filter is first installed here, so host resizes before the first show go unseen;
    // measuring now makes up for them.
    if (m_host) {
        m_host->removeEventFilter(this);
        m_host->installEventFilter(this);
        measureHost();
    }
}

bool NotificationPopoverView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        measureHost();
    // The host's resize is only observed: the base class's answer is returned, so the host still
    // handles the event itself.
    return QWidget::eventFilter(watched, event);
}

} // namespace pellor
