/*
 * Draws the usage card: a fixed header with a spinner, and a body that setState() replaces
 * whenever its input changes. Known figures give two usage rows, loading without figures gives
 * grey placeholders, and neither gives a single line of text. The row builders also append to
 * m_texts as they go, so bodyTexts() reports the body in the order it was built. The constructor
 * ends with a setState() call, so there is a body from the start.
 */
#include "settings/EntitlementsCard.h"

#include "account/AccountFonts.h"
#include "account/AccountLabel.h"
#include "settings/UsageDisplay.h"
#include "ui/Palette.h"
#include "ui/Spinner.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <utility>

namespace pellor {

namespace {

// A thin rounded bar: `fraction` of it filled in the tint; with no tint, a
// grey placeholder block.
class UsageBarShape : public QWidget {
public:
    // The fraction is clamped because usage can exceed the limit: 12 of 10 gives 1.2 and is drawn
    // as a full bar, not one that runs past its track.
    UsageBarShape(double fraction, const QColor& tint, int height)
        : m_fraction(std::clamp(fraction, 0.0, 1.0))
        , m_tint(tint)
    {
        setFixedHeight(height);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect()).adjusted(0, 0.5, 0, -0.5);
        // An invalid colour is the sign for a placeholder. A real bar gets fully round ends: at
        // height 6 the bounds are 5 high and the radius is 2.5.
        const qreal radius = m_tint.isValid() ? bounds.height() / 2 : 6;
        QPainterPath track;
        track.addRoundedRect(bounds, radius, radius);
        if (!m_tint.isValid()) {
            painter.fillPath(track, Palette::withAlpha(Palette::secondaryLabel(), 0.18));
            return;
        }
        painter.fillPath(track, Palette::hoverFill());
        if (m_fraction <= 0)
            return;
        QPainterPath fill;
        // The fill is never narrower than it is high, so its round ends keep their shape. On a
        // track 200 wide and 5 high, 1 % would be 2 pixels and is drawn as 5. Zero usage has
        // already returned above and shows the empty track.
        fill.addRoundedRect(QRectF(bounds.topLeft(), QSizeF(std::max(bounds.height(), bounds.width() * m_fraction),
                                                              bounds.height())),
                            radius, radius);
        painter.fillPath(fill, m_tint);
    }

private:
    double m_fraction;
    QColor m_tint;
};

} // namespace

EntitlementsCard::EntitlementsCard(QWidget* parent)
    : QWidget(parent)
    , m_spinner(new Spinner(nullptr, 14))
    , m_bodyLayout(new QVBoxLayout)
{
    // The Maximum policy caps the card at its size hint, so spare height in the surrounding layout
    // doesn't stretch it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->addWidget(new AccountLabel(QStringLiteral("Usage"), AccountFonts::body(QFont::Medium), Palette::primaryText()));
    header->addStretch(1);
    header->addWidget(m_spinner);
    column->addLayout(header);
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, Palette::hairline());
    divider->setPalette(dividerPalette);
    column->addWidget(divider);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    // The body layout was created without a parent; adding it here gives it to the column, and the
    // widgets setState() puts in it become children of the card.
    column->addLayout(m_bodyLayout);
    // Same values as the defaults of m_shown and m_shownLoading; only the missing body widget lets
    // this first call past the early return in setState().
    setState(std::nullopt, false);
}

void EntitlementsCard::setState(const std::optional<BoardEntitlements>& entitlements, bool isLoading)
{
    // The spinner is set before the early return and sits in the header, outside the part that
    // gets rebuilt.
    isLoading ? m_spinner->start() : m_spinner->stop();
    m_spinner->setVisible(isLoading);
    // Repeating the same state keeps the existing widgets. A change of either value rebuilds the
    // body, even when the figures are equal and only the loading flag differs.
    if (m_bodyWidget && m_shown == entitlements && m_shownLoading == isLoading)
        return;
    m_shown = entitlements;
    m_shownLoading = isLoading;
    if (m_bodyWidget) {
        // deleteLater() leaves the old body alive until control returns to the event loop, so it
        // is taken out of the layout first and doesn't share the space with its successor.
        m_bodyLayout->removeWidget(m_bodyWidget);
        m_bodyWidget->deleteLater();
    }
    // Must happen before the rows are built, since usageRow() and placeholderRow() append their
    // texts to this list.
    m_texts.clear();
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    // Figures win over the loading flag: during a refresh the known rows stay, and placeholders
    // appear only when there is nothing to show yet.
    if (entitlements) {
        m_body = Body::rows;
        // The usage texts share one slot, 80 wide or as wide as the longer
        // text needs, so no figure is cut and both bars end in one line.
        const QFontMetrics metrics(AccountFonts::caption());
        int usageWidth = 80;
        // The font and the unit words must match those usageRow() uses, or the width is measured
        // for a different text. If the longer text measures 95 pixels, both rows get 97; if both
        // are short, they get 80.
        for (const auto& [entitlement, unit] : {std::pair{entitlements->items, QStringLiteral("item")},
                                                std::pair{entitlements->users, QStringLiteral("seat")}})
            usageWidth = std::max(usageWidth, metrics.horizontalAdvance(UsageDisplay::text(
                                                  entitlement.limit, entitlement.usage, unit)) + 2);
        rows->addWidget(usageRow(QStringLiteral("Items"), entitlements->items, QStringLiteral("item"), usageWidth));
        rows->addWidget(usageRow(QStringLiteral("Members"), entitlements->users, QStringLiteral("seat"), usageWidth));
    } else if (isLoading) {
        m_body = Body::placeholders;
        rows->addWidget(placeholderRow(QStringLiteral("Items")));
        rows->addWidget(placeholderRow(QStringLiteral("Members")));
    } else {
        m_body = Body::unavailable;
        m_texts.append(QStringLiteral("Usage unavailable"));
        rows->addWidget(new AccountLabel(m_texts.last(), AccountFonts::callout(), Palette::secondaryLabel()));
    }
    m_bodyWidget = body;
    m_bodyLayout->addWidget(body);
}

QWidget* EntitlementsCard::usageRow(const QString& title, const BoardEntitlement& entitlement, const QString& unit,
                                    int usageWidth)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* titleLabel = new AccountLabel(title, AccountFonts::callout(QFont::DemiBold), Palette::secondaryLabel());
    titleLabel->setFixedWidth(80);
    layout->addWidget(titleLabel);
    m_texts.append(title);
    // A limit below 1 has no meaningful share to draw, and 0 would be a division by zero, so a
    // dash takes the place of the bar.
    if (entitlement.limit < 1) {
        auto* dash = new AccountLabel(QStringLiteral("\u2014"), AccountFonts::caption(), Palette::secondaryLabel());
        dash->setFixedWidth(160);
        layout->addWidget(dash);
        m_texts.append(dash->text());
    } else {
        // Both sides are converted first: 3 of 4 gives 0.75, where integer division would give 0.
        const double fraction = double(entitlement.usage) / double(entitlement.limit);
        // The stretch of 1 gives the bar all the width left between the fixed title and usage
        // columns.
        layout->addWidget(new UsageBarShape(fraction, UsageDisplay::tint(entitlement.limit, entitlement.usage), 6), 1);
        // A bar has no text of its own, so this marker keeps three entries per row, as in the dash
        // case.
        m_texts.append(QStringLiteral("bar"));
    }
    auto* usage = new AccountLabel(UsageDisplay::text(entitlement.limit, entitlement.usage, unit),
                                   AccountFonts::caption(), Palette::secondaryLabel());
    usage->setFixedWidth(usageWidth);
    usage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(usage);
    m_texts.append(usage->text());
    // The dash has a fixed width, so without this stretch nothing in the row would take up the
    // spare space. A row with a bar needs none.
    if (entitlement.limit < 1)
        layout->addStretch(1);
    return row;
}

QWidget* EntitlementsCard::placeholderRow(const QString& title)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Drawn as grey blocks, text included, while the first figures load.
    auto* block = new UsageBarShape(0, QColor(), 12);
    block->setFixedWidth(80);
    layout->addWidget(block);
    auto* bar = new UsageBarShape(0, QColor(), 12);
    bar->setFixedWidth(160);
    layout->addWidget(bar);
    layout->addStretch(1);
    // The title is only recorded for bodyTexts(); on screen the first block stands in its place.
    m_texts.append(title);
    return row;
}

QStringList EntitlementsCard::bodyTexts() const
{
    return m_texts;
}

void EntitlementsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    painter.fillPath(shape, Palette::subtleFill());
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawPath(shape);
}

} // namespace pellor
