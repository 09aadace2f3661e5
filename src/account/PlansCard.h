#pragma once

#include "account/PlanCatalog.h"

#include "ui/ActionButton.h"
#include "ui/Popover.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace pellor {

class SectionCard;

// The "Plans" card: the service's plans side by side with their limits, the
// user's own plan marked "(Current)", and for a user on the free plan an
// "Upgrade" button under the first other plan that only says upgrades are
// coming.
class PlansCard : public QWidget {
    Q_OBJECT

public:
    // `onUpgrade` runs with the display names of the user's plan and of the
    // target each time "Upgrade" is pressed, before the notice opens.
    PlansCard(const QList<PlanCatalog::PlanDisplay>& plans, const User& user,
              std::function<void(const QString& currentPlan, const QString& targetPlan)> onUpgrade,
              QWidget* parent = nullptr);

    // The column headers as shown, "(Current)" marks included ("Free (Current)").
    QStringList columnHeaders() const { return m_headers; }
    bool showsUnavailable() const { return m_plans.isEmpty(); }
    ActionButton* upgradeButton() const { return m_upgrade; }
    // The plan the upgrade button stands under, if any.
    std::optional<QString> upgradeColumn() const { return m_upgradeColumn; }
    bool isUpgradeNoticeShown() const { return m_notice && m_notice->isVisible(); }

    static constexpr int labelColumnWidth = 180;

private:
    void buildTable(SectionCard* card);
    void pressUpgrade();

    QList<PlanCatalog::PlanDisplay> m_plans;
    User m_user;
    std::function<void(const QString&, const QString&)> m_onUpgrade;
    QStringList m_headers;
    std::optional<QString> m_upgradeColumn;
    QPointer<ActionButton> m_upgrade;
    QPointer<Popover> m_notice;
};

} // namespace pellor
