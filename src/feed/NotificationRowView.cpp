/*
 * Lays out one notification as a row of icon, text column and read marker, and turns clicks into
 * two callbacks. The constructor builds every widget, loads the stored item into m_preview and
 * lets showPreview() pick which preview widget appears. Child labels pass mouse events through, so
 * mouseReleaseEvent() handles clicks on them for the whole row, while the marker button keeps its
 * own. The row works on its own copy of the item, so a later change in the feed does not alter it.
 */
#include "feed/NotificationRowView.h"

#include "ui/ElidedLabel.h"
#include "feed/FeedText.h"
#include "feed/ReadMarkerButton.h"
#include "text/MarkdownRenderer.h"
#include "ui/Popover.h"
#include "ui/Icons.h"
#include "ui/Palette.h"
#include "ui/RelativeTime.h"
#include "ui/ToolTipText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace pellor {

namespace {

// The pixmap is made for the parent's device pixel ratio, so the parent must be given. The label
// ignores the mouse, which lets a click on the icon count as a click on the row.
QLabel* iconLabel(const QString& name, int side, const QColor& tint, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(side, side);
    label->setPixmap(Icons::pixmap(name, QSize(side, side), tint, parent->devicePixelRatioF()));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Clicks on the row's text reach the row.
QLabel* textLabel(const QFont& font, const QColor& color, QWidget* parent)
{
    QLabel* label = FeedText::label(QString(), font, color, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

NotificationRowView::NotificationRowView(const QList<NotificationTitle::Run>& title, const NotificationItem& item,
                                         ModelContext& context, MarkRead onMarkRead, Select onSelect, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_context(context)
    , m_onMarkRead(std::move(onMarkRead))
    , m_onSelect(std::move(onSelect))
{
    setCursor(Qt::PointingHandCursor);
    // As tall as its content: the list's spare room stays below the last row.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->setAlignment(Qt::AlignTop);

    row->addWidget(iconLabel(QStringLiteral("person-circle"), 16, Palette::withAlpha(Palette::secondaryLabel(), 0.6), this),
                   0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    m_title = new QLabel(this);
    m_title->setFont(FeedText::font(this, 12, QFont::Medium));
    // titleHtml() returns markup, so the format is set outright instead of being left for the
    // label to detect.
    m_title->setTextFormat(Qt::RichText);
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_title->setText(titleHtml(title));
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLine->addWidget(m_title, 1);
    m_time = textLabel(FeedText::font(this, 10), Palette::secondaryLabel(), this);
    m_time->setText(RelativeTime::text(item.createdAt, RelativeTime::Style::Short));
    titleLine->addWidget(m_time, 0, Qt::AlignTop);
    column->addLayout(titleLine);

    // The column holds three alternatives, all hidden at first: plain text, markdown and the
    // "Content unavailable" line. showPreview() shows at most one of them, since the first two
    // need a preview text and the third needs there to be none.
    m_plainPreview = new ElidedLabel(this);
    m_plainPreview->setFont(FeedText::font(this, 12));
    m_plainPreview->setColor(Palette::primaryText());
    m_plainPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_plainPreview->hide();
    column->addWidget(m_plainPreview);
    m_markdownPreview = new MarkdownRenderer(this);
    // Caps the preview, so an item with a long text cannot stretch its row down the list.
    m_markdownPreview->setMaximumHeight(markdownPreviewMaxHeight);
    QFont previewFont = font();
    previewFont.setPointSizeF(10);
    m_markdownPreview->setBaseFont(previewFont);
    m_markdownPreview->hide();
    column->addWidget(m_markdownPreview);
    m_unavailable = textLabel(FeedText::font(this, 12), Palette::withAlpha(Palette::secondaryLabel(), 0.8), this);
    m_unavailable->setText(QStringLiteral("Content unavailable"));
    m_unavailable->hide();
    column->addWidget(m_unavailable);
    row->addLayout(column, 1);

    auto* markerColumn = new QVBoxLayout;
    markerColumn->setContentsMargins(0, 2, 0, 0);
    // Which marker appears is settled here once. For an item already read m_marker stays null, so
    // callers of readMarker() must be ready for that.
    if (item.readAt) {
        auto* read = new QWidget(this);
        // The same size as the button in the other branch, so the text column is equally wide in
        // read and unread rows.
        read->setFixedSize(ReadMarkerButton::side, ReadMarkerButton::side);
        auto* readLayout = new QHBoxLayout(read);
        readLayout->setContentsMargins(0, 0, 0, 0);
        readLayout->addWidget(
            iconLabel(QStringLiteral("envelope-open"), 16, Palette::withAlpha(Palette::secondaryLabel(), 0.7), read),
            0, Qt::AlignCenter);
        // A read item has nothing left to mark, so a click on its envelope goes to the row and
        // routes like any other.
        read->setAttribute(Qt::WA_TransparentForMouseEvents);
        markerColumn->addWidget(read);
    } else {
        m_marker = new ReadMarkerButton(this);
        // Marks read without routing: the press never reaches the row.
        connect(m_marker, &QAbstractButton::clicked, this, [this] {
            if (m_onMarkRead)
                m_onMarkRead(m_item);
        });
        markerColumn->addWidget(m_marker);
    }
    markerColumn->addStretch();
    row->addLayout(markerColumn);

    // These two come last and in this order: showPreview() reads what load() stored and writes to
    // the preview widgets created above.
    m_preview.load(m_item, m_context);
    showPreview();
}

QString NotificationRowView::titleHtml(const QList<NotificationTitle::Run>& runs)
{
    QString html;
    for (const NotificationTitle::Run& run : runs) {
        const QColor color = run.secondary ? Palette::secondaryLabel() : Palette::primaryText();
        // Escaping keeps a name from being read as markup: a board called R&D goes in as R&amp;D.
        // Both values are passed in one arg() call, so a name that itself contains %1 stays as
        // typed; with chained calls the second could replace it.
        html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg(color.name(QColor::HexRgb), run.text.toHtmlEscaped());
    }
    return html;
}

void NotificationRowView::showPreview()
{
    const std::optional<QString> text = m_preview.previewText(m_item);
    const bool assigned = m_item.type.kind() == NotificationType::Kind::itemAssigned;
    m_plainPreview->setVisible(text && assigned);
    m_markdownPreview->setVisible(text && !assigned);
    // Also evaluated when there is no text, so it has to stay above the early return.
    m_unavailable->setVisible(m_preview.isContentUnavailable(m_item));
    if (!text)
        return;
    if (assigned) {
        m_plainPreview->setText(*text);
        // The tooltip carries the whole text, as the label may show it cut short.
        m_plainPreview->setToolTip(ToolTipText::plain(*text));
    } else {
        m_markdownPreview->setText(*text);
    }
}

void NotificationRowView::mouseReleaseEvent(QMouseEvent* event)
{
    // The row acts on release and only inside its bounds, so dragging off the row before letting
    // go cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The mark-read request runs on; routing does not wait for it.
    if (!m_item.readAt && m_onMarkRead)
        m_onMarkRead(m_item);
    // Kept as the last step: selecting can close the popover, and its rows may go with it.
    if (m_onSelect)
        m_onSelect(m_item, m_preview.details());
}

} // namespace pellor
