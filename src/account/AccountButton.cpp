/*
 * Shows one of three stacked pages, avatar, spinner or offline mark, chosen afresh from the view
 * model's flags whenever a connected signal reports a change. Control runs in a circle: showing
 * the widget or a change of sign-in starts or empties the profile, the view model signals back,
 * and showState redraws page, popover, tooltip and avatar from what it then reads. No copy of the
 * profile state is kept here. The offline popover is built on the first click on the mark, then
 * refilled in place as the state moves on.
 */
#include "account/AccountButton.h"

#include "account/AccountIcons.h"
#include "account/AuthState.h"
#include "account/AvatarLoader.h"
#include "account/AccountAvatar.h"
#include "account/UserViewModel.h"
#include "model/UuidText.h"
#include "ui/ActionButton.h"
#include "ui/HoverHighlightModifier.h"
#include "ui/Palette.h"
#include "ui/Popover.h"
#include "ui/Spinner.h"
#include "ui/ToolTipText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace pellor {

namespace {

const QString offlineText = QStringLiteral(
    "You're offline, but you can keep working locally. When the app reconnects, your changes sync automatically.");
const QString sessionEndedText = QStringLiteral(
    "Your session has ended. Sign in again to keep syncing your cloud boards; your local boards stay as they are.");

// A flat button that only lays out and clicks; what it shows is its child.
class PlainButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // QAbstractButton leaves paintEvent pure virtual, so even a button that draws nothing has to
    // override it.
    void paintEvent(QPaintEvent*) override {}
};

// The offline mark: a red "wifi with exclamation" symbol, padded 4.
class OfflineMark : public QAbstractButton {
public:
    explicit OfflineMark(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // 28 for the symbol plus 4 on each side gives a 36 px square, matching the offset of 4
        // used when painting.
        setFixedSize(symbolSide + 8, symbolSide + 8);
        setToolTip(QObject::tr("Offline"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect symbol(4, 4, symbolSide, symbolSide);
        painter.drawPixmap(symbol, AccountIcons::pixmap(QStringLiteral("wifi-exclamation"), symbol.size(),
                                                        Palette::systemRed(), devicePixelRatioF()));
    }

private:
    static constexpr int symbolSide = 28;
};

} // namespace

// Both references are kept for the widget's whole life, so the view model and auth state must
// outlive it. Members initialise in the order the header declares them: m_avatarButton has to stay
// ahead of m_avatar, which takes it as parent.
AccountButton::AccountButton(UserViewModel& userVM, AuthState& auth, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_userVM(userVM)
    , m_auth(auth)
    , m_onTap(std::move(onTap))
    , m_stack(new QStackedLayout)
    , m_avatarButton(new PlainButton(this))
    , m_avatar(new AccountAvatar(avatarDiameter, m_avatarButton))
    , m_spinner(new Spinner(this, 16))
    , m_offlineButton(new OfflineMark(this))
{
    setFixedSize(side, side);
    setAccessibleName(tr("Account"));

    m_avatarButton->setCursor(Qt::PointingHandCursor);
    auto* avatarLayout = new QHBoxLayout(m_avatarButton);
    avatarLayout->setContentsMargins(6, 6, 6, 6);
    avatarLayout->addWidget(m_avatar, 0, Qt::AlignCenter);
    connect(m_avatarButton, &QAbstractButton::clicked, this, [this] {
        emit tapped();
        // The callback is optional, and calling an empty std::function would throw.
        if (m_onTap)
            m_onTap();
    });
    connect(m_offlineButton, &QAbstractButton::clicked, this, &AccountButton::toggleOfflineInfo);

    // Each page centres its content in the 48 × 48 square.
    auto centred = [this](QWidget* content) {
        auto* page = new QWidget(this);
        auto* layout = new QHBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content, 0, Qt::AlignCenter);
        return page;
    };
    // Pages go in the order of the Content enum, because showState casts the enum value straight
    // to a stack index: Avatar 0, Loading 1, Offline 2. Reordering one without the other shows the
    // wrong page.
    m_stack->addWidget(m_avatarButton);
    m_stack->addWidget(centred(m_spinner));
    m_stack->addWidget(centred(m_offlineButton));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_stack);
    HoverHighlightModifier::install(this,
                                    HoverHighlightStyle::background(Palette::withAlpha(Palette::systemGray(), 0.3), 8));

    connect(&m_userVM, &UserViewModel::userChanged, this, &AccountButton::showState);
    connect(&m_userVM, &UserViewModel::isLoadingProfileChanged, this, &AccountButton::showState);
    connect(&m_userVM, &UserViewModel::didFailLoadingProfileChanged, this, &AccountButton::showState);
    connect(&m_userVM, &UserViewModel::isSessionEndedChanged, this, &AccountButton::showState);
    connect(&m_auth, &AuthState::currentUserChanged, this, &AccountButton::showState);
    // Goes to the profile, not to showState: the display follows through the view model's own
    // signals.
    connect(&m_auth, &AuthState::isLoggedInChanged, this, &AccountButton::runProfileTask);
    // Signing in again over a session the service ended keeps isLoggedIn
    // true; the new tokens still call for a fresh profile.
    connect(&m_auth, &AuthState::sessionChanged, this, [this] {
        if (m_auth.isLoggedIn())
            m_userVM.loadProfile(m_auth, true);
    });
    // No signal has fired yet, so the first page and avatar are set by hand.
    showState();
}

AccountButton::Content AccountButton::content() const
{
    // Failure is tested before loading. If both flags are set during a retry, the mark and its
    // open popover stay, with the action button disabled, instead of giving way to the spinner.
    if (m_userVM.didFailLoadingProfile())
        return Content::Offline;
    if (m_userVM.isLoadingProfile())
        return Content::Loading;
    return Content::Avatar;
}

QString AccountButton::avatarToolTip() const
{
    // A held profile settles the tooltip; the identifier serves only while there is none.
    if (const auto& user = m_userVM.user())
        return user->email;
    if (const auto& current = m_auth.currentUser())
        return uuidText(current->id);
    return tr("Account");
}

void AccountButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from minimised, and
    // start no load.
    if (!event->spontaneous())
        runProfileTask();
}

void AccountButton::runProfileTask()
{
    if (m_auth.isLoggedIn())
        m_userVM.loadProfile(m_auth, false);
    else
        m_userVM.reset();
}

void AccountButton::showState()
{
    const Content shown = content();
    m_stack->setCurrentIndex(static_cast<int>(shown));
    if (shown == Content::Loading)
        m_spinner->start();
    else
        m_spinner->stop();
    // The popover belongs to the offline mark: it goes when the mark does.
    if (shown != Content::Offline && m_popover)
        m_popover->close();
    if (m_popover)
        fillOfflineInfo();

    const auto& user = m_userVM.user();
    m_avatarButton->setToolTip(ToolTipText::plain(avatarToolTip()));
    // The address is dereferenced below, so this check also has to turn down a missing one. A
    // profile without a usable picture and no profile at all each get their own fallback symbol.
    if (user && AvatarLoader::isUsableAddress(user->avatarUrl)) {
        m_avatar->setPicture(QUrl(*user->avatarUrl));
        m_avatar->setFallback({QStringLiteral("person-circle-fill"), 0.3, false});
    } else if (user) {
        m_avatar->setPicture(std::nullopt);
        m_avatar->setFallback({QStringLiteral("person-circle"), 1.0, false});
    } else {
        m_avatar->setPicture(std::nullopt);
        m_avatar->setFallback({QStringLiteral("person-circle-fill"), 0.25, false});
    }
    m_avatar->setSymbolScale(0.85);
}

void AccountButton::toggleOfflineInfo()
{
    if (content() != Content::Offline)
        return;
    if (m_popover && m_popover->isVisible()) {
        m_popover->close();
        return;
    }
    // Closing leaves the popover in place for the next click. The QPointer turns null if it is
    // destroyed, and it is then built anew.
    if (!m_popover) {
        m_popover = new Popover(this);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(12);
        m_offlineMessage = new QLabel(content);
        m_offlineMessage->setTextFormat(Qt::PlainText);
        m_offlineMessage->setWordWrap(true);
        m_offlineMessage->setFixedWidth(240);
        QFont font = m_offlineMessage->font();
        font.setPointSizeF(12);
        m_offlineMessage->setFont(font);
        // Starts without text; fillOfflineInfo sets the label before the popover shows.
        m_offlineAction = new ActionButton(QString(), ActionButtonStyle::Variant::Primary, content);
        m_offlineAction->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(m_offlineMessage, 0, Qt::AlignHCenter);
        layout->addWidget(m_offlineAction);
        connect(m_offlineAction, &QAbstractButton::clicked, this, [this] {
            // Decided at the click, so one button serves both cases even if the session ends while
            // the popover is open.
            if (m_userVM.isSessionEnded())
                m_auth.startGoogleSignIn();
            else
                m_userVM.loadProfile(m_auth, true);
        });
        m_popover->setContentWidget(content);
    }
    fillOfflineInfo();
    m_popover->showAnchored(m_offlineButton, Popover::Edge::Above);
}

void AccountButton::fillOfflineInfo()
{
    if (!m_offlineAction || !m_offlineMessage)
        return;
    const bool sessionEnded = m_userVM.isSessionEnded();
    m_offlineMessage->setText(sessionEnded ? sessionEndedText : offlineText);
    m_offlineAction->setText(sessionEnded ? tr("Sign In") : tr("Retry"));
    // Disabled during a load so a second press cannot start another; showState runs this again
    // when the loading flag changes, which enables it.
    m_offlineAction->setEnabled(!m_userVM.isLoadingProfile());
}

} // namespace pellor
