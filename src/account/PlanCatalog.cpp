/*
 * Turns plan keys and limits into the texts and choices of a plans table. `planDisplays` builds
 * the sorted list, and the other functions pick out the user's plan, the free plan and the upgrade
 * from it. Plans are matched by display name rather than by key, so `planDisplayName` decides
 * which plans count as the same.
 */
#include "account/PlanCatalog.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace pellor {

namespace {

bool sameIgnoringCase(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QString capitalised(const QString& word)
{
    return word.left(1).toUpper() + word.mid(1).toLower();
}

} // namespace

std::optional<QString> planDisplayName(const std::optional<QString>& key)
{
    if (!key || key->isEmpty())
        return std::nullopt;
    QString text = *key;
    text.replace(u'_', u' ');
    // Skipping empty parts collapses repeated and outer underscores: "_pro__plus" gives "Pro
    // Plus".
    QStringList words = text.toLower().split(u' ', Qt::SkipEmptyParts);
    for (QString& word : words)
        word = capitalised(word);
    return words.join(u' ');
}

QString formatLimit(qint64 value)
{
    if (value < 0)
        return QStringLiteral("Unlimited");
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString separator = locale.groupSeparator();
    if (separator.isEmpty())
        separator = QStringLiteral(",");
    // Grouped by hand so a locale without a separator of its own still groups.
    const QString digits = QString::number(value);
    QString grouped;
    for (qsizetype index = 0; index < digits.size(); ++index) {
        // A separator goes in where the number of digits left is a multiple of three. For 1234567
        // that is before index 1 (six left) and index 4 (three left), giving 1,234,567 with a
        // comma; index 0 is excluded so that 123 gets no leading separator.
        if (index > 0 && (digits.size() - index) % 3 == 0)
            grouped += separator;
        grouped += digits.at(index);
    }
    return grouped.isEmpty() ? digits : grouped;
}

QString PlanCatalog::PlanDisplay::shownName() const
{
    // An empty key has no display name, so the name itself, also empty, is used.
    return planDisplayName(name).value_or(name);
}

QList<PlanCatalog::PlanDisplay> PlanCatalog::planDisplays(const PlanMap& plans,
                                                          const std::optional<EntitlementPolicy>& entitlements,
                                                          const User& user)
{
    PlanMap source = plans;
    // Needs both the limits and the user's plan key; if either is missing the list stays empty.
    if (source.isEmpty() && entitlements && user.plan)
        source.insert(*user.plan, *entitlements);

    QList<PlanDisplay> displays;
    for (auto entry = source.cbegin(); entry != source.cend(); ++entry)
        displays.append(PlanDisplay{entry.key(), entry.key(), entry.value()});

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The map yields its keys in order and the sort is stable, so plans whose shown names compare
    // equal stay in key order.
    std::stable_sort(displays.begin(), displays.end(), [&collator](const PlanDisplay& a, const PlanDisplay& b) {
        return collator.compare(a.shownName(), b.shownName()) < 0;
    });
    return displays;
}

const QList<PlanCatalog::PlanFeature>& PlanCatalog::planFeatures()
{
    static const QList<PlanFeature> features = {
        {QStringLiteral("boardsPerOwner"), QStringLiteral("grid-2x2"), QStringLiteral("Boards per owner"),
         [](const EntitlementPolicy& policy) { return formatLimit(policy.maxBoardsPerOwner); }},
        {QStringLiteral("membersPerBoard"), QStringLiteral("people"), QStringLiteral("Members per board"),
         [](const EntitlementPolicy& policy) { return formatLimit(policy.maxUsersPerBoard); }},
        {QStringLiteral("itemsPerBoard"), QStringLiteral("check-circle"), QStringLiteral("Items per board"),
         [](const EntitlementPolicy& policy) { return formatLimit(policy.maxItemsPerBoard); }},
        {QStringLiteral("aiTokens"), QStringLiteral("sparkles"), QStringLiteral("AI token (monthly)"),
         [](const EntitlementPolicy& policy) { return formatLimit(policy.aiMonthlyTokenLimit); }},
    };
    return features;
}

bool PlanCatalog::isCurrentPlan(const PlanDisplay& plan, const User& user)
{
    // Comparing display names lets "PRO_PLUS" match "pro_plus". A user without a plan matches no
    // column.
    const std::optional<QString> userPlan = planDisplayName(user.plan);
    return userPlan && sameIgnoringCase(*userPlan, plan.shownName());
}

bool PlanCatalog::isFreePlan(const PlanDisplay& plan)
{
    return sameIgnoringCase(plan.shownName(), QStringLiteral("Free"));
}

std::optional<PlanCatalog::PlanDisplay> PlanCatalog::upgradeTarget(const QList<PlanDisplay>& plans, const User& user)
{
    const std::optional<QString> userPlan = planDisplayName(user.plan);
    if (!userPlan || !sameIgnoringCase(*userPlan, QStringLiteral("Free")))
        return std::nullopt;
    // The order of the list decides: with Free, Plus and Pro, sorted by name, the target is Plus.
    // Limits play no part in the choice.
    for (const PlanDisplay& plan : plans) {
        if (!isFreePlan(plan))
            return plan;
    }
    return std::nullopt;
}

} // namespace pellor
