/*
 * Builds the plan card once, in the constructor: a header with the plan badge, a divider, then a
 * usage row for each status that was given, or one notice when there is none. makeBadge and
 * makeUsageRow create the widgets and also record the badge text and row titles that the accessors
 * return. Nothing here changes the card later, so new plan or usage values need a new card.
 */
#include "account/AccountPlanCard.h"

#include "account/AccountFonts.h"
#include "account/AccountLabel.h"
#include "account/PlanCatalog.h"
#include "account/SectionCard.h"
#include "account/UsageBar.h"
#include "account/UsageFigure.h"
#include "ui/PaddedDivider.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pellor {

namespace {

// The plan's name in capitals on an accent capsule.
class PlanBadge : public AccountLabel {
public:
    PlanBadge(const QString& text, QWidget* parent)
        : AccountLabel(text, AccountFonts::callout(QFont::DemiBold), Palette::accentColor(), parent)
    {
        // The margins count towards the label's size hint and the Fixed policy stops the layout
        // from stretching it, so the capsule keeps 12 px beside the text and 6 px above and below
        // it.
        setContentsMargins(12, 6, 12, 6);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner scope ends this painter before the base class opens its own on the same
            // widget, as only one may be active at a time. The capsule is painted first so that
            // the text lands on top.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // Half a pixel in on each side keeps the 1 px outline inside the widget: a 30 px high
            // badge gives bounds of 29 and a corner radius of 14.5.
            const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            QPainterPath capsule;
            capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
            painter.fillPath(capsule, Palette::accentFillStrong());
            painter.setPen(QPen(Palette::accentStroke(), 1));
            painter.drawPath(capsule);
        }
        AccountLabel::paintEvent(event);
    }
};

} // namespace

AccountPlanCard::AccountPlanCard(const User& user, const std::optional<EntitlementsStatus>& boards,
                                 const std::optional<EntitlementsStatus>& aiTokens, QWidget* parent)
    : QWidget(parent)
{
    auto* card = new SectionCard(SectionCard::Shape::Section, this);
    QBoxLayout* column = card->contentLayout();

    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(new AccountLabel(tr("Account Plan"), AccountFonts::body(QFont::Medium), Palette::primaryText()));
    header->addSpacing(32);
    header->addStretch(1);
    header->addWidget(makeBadge(user.plan), 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(new PaddedDivider(Palette::hairline(), 0));

    // A single missing status only leaves its row out.
    if (!boards && !aiTokens) {
        m_showsUnavailable = true;
        column->addWidget(new AccountLabel(tr("Usage details unavailable"), AccountFonts::callout(),
                                           Palette::secondaryLabel()));
    } else {
        auto* rows = new QVBoxLayout;
        rows->setSpacing(20);
        if (boards)
            rows->addWidget(makeUsageRow(tr("Boards"), *boards));
        if (aiTokens)
            rows->addWidget(makeUsageRow(tr("AI token (monthly)"), *aiTokens));
        column->addLayout(rows);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
}

QWidget* AccountPlanCard::makeBadge(const std::optional<QString>& plan)
{
    const std::optional<QString> name = planDisplayName(plan);
    // Without a display name the dash is a plain grey label, with no capsule.
    if (!name) {
        m_badgeText = QStringLiteral("\u2014");
        return new AccountLabel(m_badgeText, AccountFonts::callout(), Palette::secondaryLabel());
    }
    m_badgeText = name->toUpper();
    return new PlanBadge(m_badgeText, nullptr);
}

QWidget* AccountPlanCard::makeUsageRow(const QString& title, const EntitlementsStatus& status)
{
    m_rowTitles.append(title);
    const UsageFigure figure(status);
    auto* row = new QWidget;
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new AccountLabel(title, AccountFonts::callout(QFont::DemiBold), Palette::primaryText(), row));
    // The figure decides whether a bar makes sense; the caption below is added either way.
    if (figure.showsBar()) {
        auto* bar = new UsageBar(figure, row);
        bar->setObjectName(QStringLiteral("usageBar"));
        layout->addWidget(bar);
    }
    auto* caption = new QHBoxLayout;
    caption->addWidget(new AccountLabel(figure.usageText(), AccountFonts::caption(), Palette::secondaryLabel(), row));
    caption->addStretch(1);
    caption->addWidget(new AccountLabel(figure.remainingText(), AccountFonts::caption(), Palette::secondaryLabel(), row));
    layout->addLayout(caption);
    return row;
}

} // namespace pellor
