#pragma once

#include "model/EntitlementsStatus.h"
#include "model/User.h"

#include <QWidget>

#include <optional>

namespace pellor {

class SectionCard;

// The "Account Plan" card: the user's plan as a badge, then how much of the
// board quota and of the month's AI tokens the account has used, as the
// service reports them.
class AccountPlanCard : public QWidget {
    Q_OBJECT

public:
    AccountPlanCard(const User& user, const std::optional<EntitlementsStatus>& boards,
                    const std::optional<EntitlementsStatus>& aiTokens, QWidget* parent = nullptr);

    // The badge's text: the plan's display name in capitals, or the em dash.
    QString badgeText() const { return m_badgeText; }
    // The titles of the usage rows shown, in order.
    QStringList rowTitles() const { return m_rowTitles; }
    bool showsUnavailable() const { return m_showsUnavailable; }

private:
    QWidget* makeBadge(const std::optional<QString>& plan);
    QWidget* makeUsageRow(const QString& title, const EntitlementsStatus& status);

    QString m_badgeText;
    QStringList m_rowTitles;
    bool m_showsUnavailable = false;
};

} // namespace pellor
