#include "account/AccountDetailsView.h"

#include "account/AccountFonts.h"
#include "account/AccountLabel.h"
#include "account/AccountPlanCard.h"
#include "account/AppearanceRow.h"
#include "account/ProfileLoadingColumn.h"
#include "account/PlanCatalog.h"
#include "account/PlansCard.h"
#include "account/ProfileHeader.h"
#include "account/SectionCard.h"
#include "account/SignOutCard.h"
#include "account/UserViewModel.h"
#include "ui/AlertChrome.h"
#include "ui/Palette.h"
#include "ui/ScrollColumn.h"
#include "ui/WindowChromeManager.h"

#include <QCoroSignal>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace pellor {

AccountDetailsView::AccountDetailsView(AccountDetailsViewModel::Dependencies dependencies,
                                       AppearanceController& appearance, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_model(new AccountDetailsViewModel(std::move(dependencies), this))
    , m_content(new QWidget)
    , m_appearance(appearance)
    , m_header(new ProfileHeader)
    , m_bodyLayout(new QVBoxLayout)
    , m_signOut(new SignOutCard([this] { m_model->logOut(); }))
{
    setWindowTitle(tr("Account"));
    setAttribute(Qt::WA_StyledBackground, false);

    QWidget* content = m_content;
    auto* root = new QVBoxLayout(content);
    // The caption buttons sit in the band along the top edge.
    root->setContentsMargins(16, 16 + WindowChromeManager::defaultTitlebarHeight(), 16, 16);
    root->setSpacing(16);
    root->addWidget(m_header);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(12);
    root->addLayout(m_bodyLayout);
    root->addWidget(m_signOut);
    root->addStretch(1);

    m_scroll = ScrollColumn::install(this, content);
    // The window opens with nothing under the keys: not "Log Out", which
    // would otherwise be the first control in the focus chain.
    ScrollColumn::restFocusOn(m_scroll);

    UserViewModel& user = m_model->userViewModel();
    for (auto signal : {&UserViewModel::userChanged, &UserViewModel::entitlementsChanged, &UserViewModel::plansChanged,
                        &UserViewModel::boardEntitlementsStatusChanged,
                        &UserViewModel::aiTokenEntitlementsStatusChanged})
        connect(&user, signal, this, &AccountDetailsView::showProfile);
    connect(m_model, &AccountDetailsViewModel::signOutProgressChanged, this, [this] {
        m_signOut->showSignOutProgress(m_model->isSigningOut(), m_model->signOutStatus());
        if (!m_model->isSigningOut())
            m_heldSignOutCardTop.reset();
    });
    // The column's height changes after the body has, once the layout has run.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &AccountDetailsView::keepSignOutCardInPlace);
    // Then the focused control: "Log Out" pushed down by a profile that
    // arrives stays in view.
    ScrollColumn::keepFocusInView(m_scroll);
    m_model->setLossConfirmation(
        [this](AccountDetailsViewModel::SignOutLoss loss) { return confirmLosingChanges(std::move(loss)); });
    connect(m_model, &AccountDetailsViewModel::dismissRequested, this, [this] {
        // Only this window closes; the main window keeps the sign-out toast.
        if (isWindow())
            close();
        else
            window()->close();
    });
    showProfile();
}

QCoro::Task<bool> AccountDetailsView::confirmLosingChanges(AccountDetailsViewModel::SignOutLoss loss)
{
    // Window-modal and not waited on in a nested loop: the rest of the app
    // keeps running while the question is open.
    const AccountDetailsViewModel::LossQuestion question = AccountDetailsViewModel::lossQuestion(loss);
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Log Out"), question.text, QMessageBox::NoButton, this);
    if (!question.details.isEmpty())
        box->setInformativeText(question.details);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* logOut = box->addButton(tr("Log Out"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    AlertChrome::apply(*box);
    QPointer<QMessageBox> guard(box);
    box->open();
    co_await qCoro(box, &QMessageBox::finished);
    if (!guard)
        co_return false; // the window went, and the question with it
    const bool confirmed = box->clickedButton() == logOut;
    box->deleteLater();
    co_return confirmed;
}

void AccountDetailsView::fitWidthToContent()
{
    // The window opens at its default size, but never narrower than its
    // content needs: only the height scrolls.
    m_content->layout()->activate();
    const int needed = m_content->layout()->minimumSize().width() + m_scroll->verticalScrollBar()->sizeHint().width()
        + 2 * m_scroll->frameWidth();
    setMinimumWidth(std::max(minimumContentWidth, needed));
}

void AccountDetailsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Fonts and styles are settled once the window is on screen; measure again then.
    QTimer::singleShot(0, this, &AccountDetailsView::fitWidthToContent);
    if (event->spontaneous() || m_appeared)
        return;
    m_appeared = true;
    m_model->appear();
}

void AccountDetailsView::keepSignOutCardInPlace()
{
    if (m_heldSignOutCardTop)
        m_scroll->verticalScrollBar()->setValue(m_signOut->y() - *m_heldSignOutCardTop);
}

void AccountDetailsView::showProfile()
{
    const std::optional<User>& user = m_model->userViewModel().user();
    m_header->setUser(user);

    // Signing out empties the profile above the card that tells how the
    // sign-out goes: the body's new height must not scroll the card away.
    if (m_model->isSigningOut() && !m_heldSignOutCardTop)
        m_heldSignOutCardTop = m_signOut->y() - m_scroll->verticalScrollBar()->value();

    // A body that goes with the focus in it would hand the focus on to the
    // next control in the chain, which is "Log Out": the focus waits on the
    // column instead, and goes on to the control in the same place in the
    // new body.
    qsizetype focusedStop = -1;
    if (m_body) {
        if (m_body->isAncestorOf(focusWidget())) {
            focusedStop = tabStopsIn(m_body).indexOf(focusWidget());
            m_scroll->setFocus(Qt::OtherFocusReason);
        }
        m_bodyLayout->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_rowTitles.clear();
    m_showsPlaceholder = !user;
    if (user) {
        m_body = makeSectionColumn();
    } else {
        m_body = new ProfileLoadingColumn;
        m_rowTitles = {QStringLiteral("Handle"), QStringLiteral("Appearance")};
    }
    m_bodyLayout->addWidget(m_body);
    // Shown now, not on the layout's next turn: a hidden body would be left
    // out of the width measured below, and a window that narrow lets the
    // column slide sideways as the focus moves through it.
    m_body->show();
    fitWidthToContent();
    keepTabOrderAsRead();
    if (const QList<QWidget*> stops = tabStopsIn(m_body); focusedStop >= 0 && !stops.isEmpty())
        stops.at(std::min(focusedStop, stops.size() - 1))->setFocus(Qt::OtherFocusReason);
}

QList<QWidget*> AccountDetailsView::tabStopsIn(QWidget* body)
{
    // A body is made whole before it joins the window, so its widgets follow
    // it in the focus chain.
    QList<QWidget*> stops;
    for (QWidget* widget = body->nextInFocusChain(); body->isAncestorOf(widget); widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() & Qt::TabFocus)
            stops.append(widget);
    }
    return stops;
}

void AccountDetailsView::keepTabOrderAsRead()
{
    // A new body joins the end of the focus chain, after the sign-out card
    // below it: the card's buttons go back after the body's last control.
    const QList<QWidget*> stops = tabStopsIn(m_body);
    if (stops.isEmpty())
        return;
    QWidget::setTabOrder(stops.last(), m_signOut->logOutButton());
    QWidget::setTabOrder(m_signOut->logOutButton(), m_signOut->helpButton());
}

QWidget* AccountDetailsView::makeSectionColumn()
{
    const UserViewModel& model = m_model->userViewModel();
    const User& user = *model.user();
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    // A handle of blanks still counts; only a missing or empty one is left out.
    if (user.handle && !user.handle->isEmpty()) {
        auto* handle = new AccountLabel(QStringLiteral("@") + *user.handle, AccountFonts::callout(),
                                        Palette::secondaryLabel());
        handle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(SectionCard::row(tr("Handle"), handle));
        m_rowTitles.append(QStringLiteral("Handle"));
    }
    m_appearanceRow = new AppearanceRow(m_appearance);
    layout->addWidget(SectionCard::row(tr("Appearance"), m_appearanceRow));
    m_rowTitles.append(QStringLiteral("Appearance"));

    m_planCard = new AccountPlanCard(user, model.boardEntitlementsStatus(), model.aiTokenEntitlementsStatus());
    layout->addWidget(m_planCard);

    const QList<PlanCatalog::PlanDisplay> plans = PlanCatalog::planDisplays(model.plans(), model.entitlements(), user);
    QPointer<AccountDetailsViewModel> vm(m_model);
    m_plansCard = new PlansCard(plans, user, [vm](const QString& current, const QString& target) {
        if (vm)
            vm->upgradeTapped(current, target);
    });
    layout->addWidget(m_plansCard);
    return column;
}

void AccountDetailsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::windowBackground());
}

} // namespace pellor
