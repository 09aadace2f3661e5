/*
 * Checks how plan keys turn into display names, how limits print as text, and how a user's plan
 * decides the plan table's columns, its mark and its upgrade target. The data-driven tests take
 * their rows from the matching _data slot, and the helpers above the class build the plans and the
 * user for the table tests. All tests share the process-wide default locale, which is set once at
 * the start. Expected texts with comma grouping depend on it, so a test that changes the locale
 * has to put it back.
 */
#include "account/PlanCatalog.h"

#include <QLocale>
#include <QTest>

using namespace pellor;

// Lets Qt Test hold an optional string in a data column. It stands at global scope, ahead of the
// first addColumn or QFETCH of this type, because both need the metatype.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Gives the plans different board limits by their place in the list: team, free, pro get 1, 2, 3.
// The other three limits are the same throughout.
PlanCatalog::PlanMap plansKeyed(const QStringList& keys)
{
    PlanCatalog::PlanMap plans;
    qint64 boards = 1;
    for (const QString& key : keys)
        plans.insert(key, EntitlementPolicy{boards++, 5, 100, 1000});
    return plans;
}

// A nullopt plan makes a user without a plan, which differs from a plan with an empty key.
User userOnPlan(const std::optional<QString>& plan)
{
    User user;
    user.id = QUuid::createUuid();
    user.email = QStringLiteral("ada@example.com");
    user.plan = plan;
    return user;
}

// Keeps the order of the list, so comparing the result also checks how the columns are sorted.
QStringList shownNames(const QList<PlanCatalog::PlanDisplay>& plans)
{
    QStringList names;
    for (const auto& plan : plans)
        names.append(plan.shownName());
    return names;
}

} // namespace

class PlanCatalogTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the first test; without it "1,500" would depend on the machine's
    // locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void displayName_data()
    {
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::newRow("absent") << std::optional<QString>() << std::optional<QString>();
        // The optional holds a value here, but an empty key still gives no name at all.
        QTest::newRow("empty") << std::optional<QString>(QString()) << std::optional<QString>();
        QTest::newRow("one word") << std::optional<QString>("free") << std::optional<QString>("Free");
        QTest::newRow("capitals") << std::optional<QString>("FREE") << std::optional<QString>("Free");
        QTest::newRow("two words") << std::optional<QString>("PRO_PLUS") << std::optional<QString>("Pro Plus");
        QTest::newRow("runs collapse") << std::optional<QString>("__team__") << std::optional<QString>("Team");
        // Unlike the empty key, this one gives a name that is present but has no words in it.
        QTest::newRow("only underscores") << std::optional<QString>("___") << std::optional<QString>(QString());
        // Space, underscore, space counts as a single gap between two words.
        QTest::newRow("mixed blanks") << std::optional<QString>("pro _ max") << std::optional<QString>("Pro Max");
    }
    void displayName()
    {
        QFETCH(std::optional<QString>, key);
        QFETCH(std::optional<QString>, name);
        QCOMPARE(planDisplayName(key), name);
    }

    void limitText_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative is unlimited") << qint64(-1) << "Unlimited";
        QTest::newRow("zero stays zero") << qint64(0) << "0";
        QTest::newRow("grouped") << qint64(1500) << "1,500";
        QTest::newRow("millions") << qint64(1'000'000) << "1,000,000";
        QTest::newRow("small") << qint64(999) << "999";
    }
    void limitText()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(formatLimit(value), text);
    }

    void limitUsesTheLocaleSeparator()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(formatLimit(1500), QStringLiteral("1.500"));
        // Later tests expect comma grouping again, as in "1,500" for the features.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Which columns, in which order, which one is marked and where "Upgrade" goes.
    void table_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<std::optional<QString>>("userPlan");
        QTest::addColumn<bool>("hasEntitlements");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QString>("upgradeTarget"); // empty: none

        // Deliberately out of order, so that the expected Free, Pro, Team shows the sorting.
        const QStringList three{"team", "free", "pro"};
        QTest::newRow("free user is offered the next plan")
            << three << std::optional<QString>("free") << true << QStringList{"Free", "Pro", "Team"}
            << QStringList{"Free"} << "Pro";
        // Team sorts after Pro, yet nothing is offered: the upgrade goes to users on the free
        // plan.
        QTest::newRow("pro user has no upgrade")
            << three << std::optional<QString>("pro") << true << QStringList{"Free", "Pro", "Team"}
            << QStringList{"Pro"} << "";
        QTest::newRow("free in capitals is free")
            << three << std::optional<QString>("FREE") << true << QStringList{"Free", "Pro", "Team"}
            << QStringList{"Free"} << "Pro";
        QTest::newRow("only free offered") << QStringList{"free"} << std::optional<QString>("free") << true
                                           << QStringList{"Free"} << QStringList{"Free"} << "";
        // With an empty catalog, the user's plan key and entitlements together make one column;
        // the next two rows each take one of them away.
        QTest::newRow("no plans: the user's own") << QStringList{} << std::optional<QString>("starter") << true
                                                  << QStringList{"Starter"} << QStringList{"Starter"} << "";
        QTest::newRow("no plans, no entitlements") << QStringList{} << std::optional<QString>("starter") << false
                                                   << QStringList{} << QStringList{} << "";
        QTest::newRow("no plans, no user plan") << QStringList{} << std::optional<QString>() << true << QStringList{}
                                                << QStringList{} << "";
        QTest::newRow("user without plan: nothing marked")
            << three << std::optional<QString>() << true << QStringList{"Free", "Pro", "Team"} << QStringList{} << "";
        QTest::newRow("two words sort by shown name")
            << QStringList{"pro_plus", "pro", "free"} << std::optional<QString>("free") << true
            << QStringList{"Free", "Pro", "Pro Plus"} << QStringList{"Free"} << "Pro";
        // Alpha stands before Free and is still the target, so the upgrade is the first column
        // other than Free, not the one to its right.
        QTest::newRow("case does not decide the order")
            << QStringList{"Zeta", "alpha", "FREE"} << std::optional<QString>("free") << true
            << QStringList{"Alpha", "Free", "Zeta"} << QStringList{"Free"} << "Alpha";
    }
    void table()
    {
        QFETCH(QStringList, keys);
        QFETCH(std::optional<QString>, userPlan);
        QFETCH(bool, hasEntitlements);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, current);
        QFETCH(QString, upgradeTarget);

        const User user = userOnPlan(userPlan);
        const std::optional<EntitlementPolicy> entitlements =
            hasEntitlements ? std::optional<EntitlementPolicy>(EntitlementPolicy{7, 8, 9, 10}) : std::nullopt;
        const auto plans = PlanCatalog::planDisplays(plansKeyed(keys), entitlements, user);
        QCOMPARE(shownNames(plans), columns);

        // Collects every marked column, so a second mark would fail the comparison too.
        QStringList marked;
        for (const auto& plan : plans) {
            if (PlanCatalog::isCurrentPlan(plan, user))
                marked.append(plan.shownName());
        }
        QCOMPARE(marked, current);

        const auto target = PlanCatalog::upgradeTarget(plans, user);
        // No target is compared as an empty string, which is how the rows write it.
        QCOMPARE(target ? target->shownName() : QString(), upgradeTarget);
    }

    void fallbackColumnCarriesTheUsersOwnLimits()
    {
        const EntitlementPolicy own{7, 8, 9, 10};
        const auto plans = PlanCatalog::planDisplays({}, own, userOnPlan(QStringLiteral("starter")));
        QCOMPARE(plans.size(), 1);
        // The id stays the raw key, while the shown name is "Starter".
        QCOMPARE(plans.first().id, QStringLiteral("starter"));
        QCOMPARE(plans.first().policy, own);
    }

    void featuresReadTheirOwnLimit()
    {
        // Four different values in field order, so a feature that reads another one's limit shows
        // the wrong text.
        const EntitlementPolicy policy{-1, 0, 1500, 2'000'000};
        QStringList texts;
        QStringList titles;
        for (const auto& feature : PlanCatalog::planFeatures()) {
            titles.append(feature.title);
            texts.append(feature.value(policy));
        }
        QCOMPARE(titles, (QStringList{"Boards per owner", "Members per board", "Items per board", "AI token (monthly)"}));
        QCOMPARE(texts, (QStringList{"Unlimited", "0", "1,500", "2,000,000"}));
    }
};

QTEST_GUILESS_MAIN(PlanCatalogTest)
#include "PlanCatalogTest.moc"
