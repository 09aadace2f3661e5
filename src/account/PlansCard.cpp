/*
 * Builds a grid with a label column on the left and one column per plan: headers in row 0, one row
 * per feature below and, when there is an upgrade target, a button row at the end. `PlanCatalog`
 * supplies the rows, the marking of the current plan and the target, while this code lays them
 * out. The table is built once, in the constructor, from copies of the plans and the user, so new
 * data needs a new card. Pressing the button reports to the callback and then opens a notice.
 */
#include "account/PlansCard.h"

#include "account/AccountFonts.h"
#include "account/AccountIcons.h"
#include "account/AccountLabel.h"
#include "account/SectionCard.h"
#include "ui/ActionButton.h"
#include "ui/Icons.h"
#include "ui/Palette.h"
#include "ui/Popover.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace pellor {

namespace {

// A plan's header cell: its name and, for the user's plan, "(Current)", with
// a hairline along the bottom.
class HeaderCell : public QWidget {
public:
    HeaderCell(const QString& name, bool current, QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 8, 10, 8);
        layout->setSpacing(6);
        // The leading stretch pushes the name to the right edge, in line with the right-aligned
        // values below it.
        layout->addStretch(1);
        layout->addWidget(new AccountLabel(name, AccountFonts::callout(QFont::Bold), Palette::primaryText(), this));
        if (current)
            layout->addWidget(new AccountLabel(QObject::tr("(Current)"), AccountFonts::caption(QFont::DemiBold),
                                               Palette::accentColor(), this));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // One pixel high and inset by 4 on both sides, so the lines of neighbouring columns don't
        // touch.
        painter.fillRect(QRect(4, height() - 1, width() - 8, 1), Palette::hairline());
    }
};

QWidget* featureLabel(const PlanCatalog::PlanFeature& feature, QWidget* parent)
{
    auto* label = new QWidget(parent);
    auto* layout = new QHBoxLayout(label);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* icon = new QLabel(label);
    icon->setFixedSize(20, 20);
    icon->setAlignment(Qt::AlignCenter);
    const QColor tint = Palette::secondaryLabel();
    // The shared icon set is asked first and the account's own set serves the names it lacks. The
    // device pixel ratio is passed along for high-density screens.
    QPixmap pixmap = Icons::contains(feature.icon)
        ? Icons::pixmap(feature.icon, QSize(16, 16), tint, label->devicePixelRatioF())
        : AccountIcons::pixmap(feature.icon, QSize(16, 16), tint, label->devicePixelRatioF());
    icon->setPixmap(pixmap);
    auto* title = new AccountLabel(feature.title, AccountFonts::callout(), Palette::secondaryLabel(), label);
    title->setWordWrap(true);
    layout->addWidget(icon);
    layout->addWidget(title, 1);
    // The fixed width makes long titles wrap instead of widening the label column at the plans'
    // expense.
    label->setFixedWidth(PlansCard::labelColumnWidth);
    return label;
}

} // namespace

PlansCard::PlansCard(const QList<PlanCatalog::PlanDisplay>& plans, const User& user,
                     std::function<void(const QString&, const QString&)> onUpgrade, QWidget* parent)
    : QWidget(parent)
    , m_plans(plans)
    , m_user(user)
    , m_onUpgrade(std::move(onUpgrade))
{
    auto* card = new SectionCard(SectionCard::Shape::Section, this);
    card->contentLayout()->addWidget(
        new AccountLabel(tr("Plans"), AccountFonts::body(QFont::Medium), Palette::primaryText(), card));
    // Without plans the table is skipped, so the headers stay empty and there is no upgrade
    // button.
    if (m_plans.isEmpty()) {
        card->contentLayout()->addWidget(new AccountLabel(tr("Plan details unavailable"), AccountFonts::callout(),
                                                          Palette::secondaryLabel(), card));
    } else {
        buildTable(card);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
}

void PlansCard::buildTable(SectionCard* card)
{
    auto* table = new QGridLayout;
    table->setHorizontalSpacing(12);
    table->setVerticalSpacing(4);
    table->setColumnMinimumWidth(0, labelColumnWidth);
    // Plan columns start at 1 and share the spare width equally; column 0 gets no stretch and
    // keeps to its labels.
    for (int column = 1; column <= m_plans.size(); ++column)
        table->setColumnStretch(column, 1);

    for (int column = 0; column < m_plans.size(); ++column) {
        const PlanCatalog::PlanDisplay& plan = m_plans.at(column);
        const bool current = PlanCatalog::isCurrentPlan(plan, m_user);
        // Kept as plain text for `columnHeaders`; the cell itself draws the mark as a separate
        // label.
        m_headers.append(current ? plan.shownName() + QStringLiteral(" ") + tr("(Current)") : plan.shownName());
        table->addWidget(new HeaderCell(plan.shownName(), current, card), 0, column + 1);
    }

    int row = 1;
    for (const PlanCatalog::PlanFeature& feature : PlanCatalog::planFeatures()) {
        table->addWidget(featureLabel(feature, card), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        for (int column = 0; column < m_plans.size(); ++column) {
            auto* value = new AccountLabel(feature.value(m_plans.at(column).policy), AccountFonts::callout(QFont::DemiBold),
                                           Palette::primaryText(), card);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The same margins as in the header cell, so values and plan names end at the same
            // distance from the column's edge.
            value->setContentsMargins(10, 8, 10, 8);
            table->addWidget(value, row, column + 1);
        }
        ++row;
    }

    // By now `row` is one past the last feature, so the button gets a row of its own.
    if (const auto target = PlanCatalog::upgradeTarget(m_plans, m_user)) {
        m_upgradeColumn = target->id;
        for (int column = 0; column < m_plans.size(); ++column) {
            // The target is a copy of one of the plans, so its column is found again by id.
            if (m_plans.at(column).id != target->id)
                continue;
            auto* cell = new QWidget(card);
            // The tooltip sits on the cell around the button, so it also covers the margins.
            cell->setToolTip(tr("Upgrades will be available soon"));
            auto* cellLayout = new QHBoxLayout(cell);
            cellLayout->setContentsMargins(10, 8, 10, 8);
            m_upgrade = new ActionButton(tr("Upgrade"), ActionButtonStyle::Variant::Primary, cell);
            m_upgrade->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // Keeps the layout from squeezing the button below the width its label needs.
            m_upgrade->setMinimumWidth(m_upgrade->sizeHint().width());
            cellLayout->addWidget(m_upgrade);
            connect(m_upgrade, &QAbstractButton::clicked, this, &PlansCard::pressUpgrade);
            table->addWidget(cell, row, column + 1);
        }
    }
    card->contentLayout()->addLayout(table);
}

void PlansCard::pressUpgrade()
{
    // Worked out again from the same stored plans and user, so it agrees with the column chosen in
    // `buildTable`.
    const auto target = PlanCatalog::upgradeTarget(m_plans, m_user);
    if (!target)
        return;
    if (m_onUpgrade)
        m_onUpgrade(planDisplayName(m_user.plan).value_or(QString()), target->shownName());
    // The notice is created on the first press and reused afterwards. `m_notice` is a QPointer
    // that clears itself if the popover is destroyed, in which case the next press builds another.
    if (!m_notice) {
        m_notice = new Popover(this);
        auto* text = new AccountLabel(tr("Upgrades are not available yet, but they're coming soon."),
                                      AccountFonts::callout(), Palette::primaryText());
        text->setWordWrap(true);
        text->setFixedWidth(220);
        text->setContentsMargins(12, 12, 12, 12);
        m_notice->setContentWidget(text);
    }
    m_notice->showAnchored(m_upgrade, Popover::Edge::Below);
}

} // namespace pellor
