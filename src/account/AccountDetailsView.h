#pragma once

#include "account/AccountDetailsViewModel.h"
#include "account/AccountPlanCard.h"
#include "account/AppearanceRow.h"
#include "account/PlansCard.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace pellor {

class AppearanceController;
class ProfileHeader;
class SectionCard;
class SignOutCard;

// The account window: the profile header, then either the user's sections
// (handle, appearance, plan and usage, plans) or their placeholder while no
// profile is held, and the sign-out card in both cases. Everything it shows
// comes from the user view model, apart from the appearance choice.
class AccountDetailsView : public QWidget {
    Q_OBJECT

public:
    AccountDetailsView(AccountDetailsViewModel::Dependencies dependencies, AppearanceController& appearance,
                       QWidget* parent = nullptr);

    AccountDetailsViewModel& model() const { return *m_model; }
    ProfileHeader* header() const { return m_header; }
    SignOutCard* signOutCard() const { return m_signOut; }
    bool showsPlaceholder() const { return m_showsPlaceholder; }
    // The titles of the row cards in the body, in order ("Handle", "Appearance").
    QStringList rowTitles() const { return m_rowTitles; }
    AppearanceRow* appearanceRow() const { return m_appearanceRow; }
    AccountPlanCard* planCard() const { return m_planCard; }
    PlansCard* plansCard() const { return m_plansCard; }

    static constexpr int minimumContentWidth = 550;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // "Log Out" with changes that cannot reach the service, or that were not
    // kept: asks, Cancel first.
    QCoro::Task<bool> confirmLosingChanges(AccountDetailsViewModel::SignOutLoss loss);
    void showProfile();
    QWidget* makeSectionColumn();

    // The controls of a body that Tab stops at, in the order it does.
    static QList<QWidget*> tabStopsIn(QWidget* body);
    void keepTabOrderAsRead();

    void fitWidthToContent();
    void keepSignOutCardInPlace();

    AccountDetailsViewModel* m_model;
    QWidget* m_content;
    QScrollArea* m_scroll = nullptr;
    AppearanceController& m_appearance;
    ProfileHeader* m_header;
    QVBoxLayout* m_bodyLayout;
    SignOutCard* m_signOut;
    QPointer<QWidget> m_body;
    QPointer<AppearanceRow> m_appearanceRow;
    QPointer<AccountPlanCard> m_planCard;
    QPointer<PlansCard> m_plansCard;
    QStringList m_rowTitles;
    bool m_showsPlaceholder = true;
    bool m_appeared = false;
    // While a sign-out runs, where the sign-out card showed in the viewport
    // when the body above it changed: the status stays where it was read.
    std::optional<int> m_heldSignOutCardTop;
};

} // namespace pellor
