#pragma once

#include "model/EntitlementPolicy.h"
#include "model/User.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace pellor {

// The display name of a plan key: underscores become blanks and each word is
// capitalised ("pro_plus" gives "Pro Plus"). No name for an absent or empty
// key; a key of blanks or underscores only gives the empty text.
std::optional<QString> planDisplayName(const std::optional<QString>& key);

// A plan limit as the plans table shows it: "Unlimited" below zero, else the
// number grouped the way the user's locale groups ("," when it has no
// separator of its own).
QString formatLimit(qint64 value);

// The service's plans as the account window compares them: which plans are
// listed, in which order, which one is the user's and which one a free user
// is offered as the upgrade.
class PlanCatalog {
public:
    // One column of the table.
    struct PlanDisplay {
        QString id;   // the plan key
        QString name; // the plan key too; `shownName` is what the user reads
        EntitlementPolicy policy;

        QString shownName() const;
    };

    // One row of the table.
    struct PlanFeature {
        QString id;
        QString icon;
        QString title;
        std::function<QString(const EntitlementPolicy&)> value;
    };

    using PlanMap = QMap<QString, EntitlementPolicy>;

    // The service's plans or, when it sent none, the user's own plan with the
    // limits of the current plan; sorted by shown name, ignoring case.
    static QList<PlanDisplay> planDisplays(const PlanMap& plans, const std::optional<EntitlementPolicy>& entitlements,
                                           const User& user);

    // Boards per owner, members per board, items per board, monthly AI tokens.
    static const QList<PlanFeature>& planFeatures();

    static bool isCurrentPlan(const PlanDisplay& plan, const User& user);
    static bool isFreePlan(const PlanDisplay& plan);
    // Only a user on the free plan has one: the first listed plan that is not free.
    static std::optional<PlanDisplay> upgradeTarget(const QList<PlanDisplay>& plans, const User& user);
};

} // namespace pellor
