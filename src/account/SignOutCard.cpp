#include "account/SignOutCard.h"

#include "account/AccountFonts.h"
#include "account/AccountIcons.h"
#include "account/AccountLabel.h"
#include "account/SectionCard.h"
#include "ui/ActionButton.h"
#include "ui/HoverHighlightModifier.h"
#include "ui/KeyboardFocusRing.h"
#include "ui/Palette.h"
#include "ui/Popover.h"
#include "ui/PrimaryActionColor.h"
#include "ui/Spinner.h"

#include <QHBoxLayout>
#include <QPainter>

namespace pellor {

namespace {

// The help symbol, padded 8, with the shared hover highlight.
class HelpButton : public QAbstractButton {
public:
    explicit HelpButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(symbolSide + 16, symbolSide + 16);
        setToolTip(QObject::tr("What does logging out do?"));
        HoverHighlightModifier::install(
            this, HoverHighlightStyle::background(Palette::withAlpha(Palette::systemGray(), 0.3), 8));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect symbol(8, 8, symbolSide, symbolSide);
        painter.drawPixmap(symbol, AccountIcons::pixmap(QStringLiteral("question-circle"), symbol.size(),
                                                        Palette::secondaryLabel(), devicePixelRatioF()));
    }

private:
    static constexpr int symbolSide = 18;
};

} // namespace

const QString& SignOutCard::logoutInfoText()
{
    static const QString text = QStringLiteral("Logging out removes synced boards stored on this Mac. Cloud boards stay "
                                               "intact and reload next time you sign in.");
    return text;
}

SignOutCard::SignOutCard(std::function<void()> onLogOut, QWidget* parent)
    : QWidget(parent)
    , m_logOut(new ActionButton(tr("Log Out"), ActionButtonStyle::Variant::Primary))
    , m_spinner(new Spinner(nullptr, 14))
    , m_status(new AccountLabel(QString(), AccountFonts::callout(), Palette::secondaryLabel()))
    , m_help(new HelpButton(nullptr))
{
    // The card holds the focus only while the button rests (see
    // showSignOutProgress), and shows no ring round itself meanwhile.
    setProperty(KeyboardFocusRing::ownRingProperty, true);

    auto* card = new SectionCard(SectionCard::Shape::Row, this);
    card->contentLayout()->setContentsMargins(16, 16, 16, 16);

    // A red primary button: the container hands its primary colour down.
    PrimaryActionColor::set(card, Palette::systemRed());
    const QColor labelColor =
        ActionButtonStyle::colors(ActionButtonStyle::Variant::Primary, Palette::appearance(), {}, Palette::systemRed())
            .text;
    m_logOut->setIcon(QIcon(AccountIcons::pixmap(QStringLiteral("log-out"), QSize(13, 13), labelColor, 2.0)));
    m_logOut->setIconSize(QSize(13, 13));
    m_logOut->setFixedWidth(140);
    connect(m_logOut, &QAbstractButton::clicked, this, [onLogOut = std::move(onLogOut)] {
        if (onLogOut)
            onLogOut();
    });
    connect(m_help, &QAbstractButton::clicked, this, &SignOutCard::toggleLogoutInfo);

    // The status takes the room between the two buttons, wrapping in a
    // narrow window rather than pushing the help button out.
    auto* progress = new QWidget;
    auto* progressLayout = new QHBoxLayout(progress);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(8);
    progressLayout->addWidget(m_spinner, 0, Qt::AlignVCenter);
    progressLayout->addWidget(m_status, 1, Qt::AlignVCenter);
    m_status->setWordWrap(true);
    m_spinner->hide();
    m_status->hide();

    card->contentLayout()->addWidget(m_logOut);
    card->contentLayout()->addWidget(progress, 1);
    card->contentLayout()->addWidget(m_help);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
}

void SignOutCard::showSignOutProgress(bool signingOut, const QString& status)
{
    m_status->setColor(Palette::secondaryLabel()); // in the appearance of the moment
    m_status->setText(status);
    const bool shown = !status.isEmpty();
    m_status->setVisible(shown);
    m_spinner->setVisible(shown);
    if (shown)
        m_spinner->start();
    else
        m_spinner->stop();

    // A disabled button hands its focus on to the next control, the help
    // button, where the Space that pressed "Log Out" would open the help. The
    // focus waits on the card instead, which takes no key, and goes back to
    // the button once it can be pressed again.
    // (The window's focus widget, also while a question has the keyboard.)
    if (signingOut && window()->focusWidget() == m_logOut)
        setFocus(Qt::OtherFocusReason);
    const bool focusWaitsHere = window()->focusWidget() == this;
    m_logOut->setEnabled(!signingOut);
    if (!signingOut && focusWaitsHere)
        m_logOut->setFocus(Qt::OtherFocusReason);
}

QString SignOutCard::shownStatus() const
{
    return m_status->isVisibleTo(this) ? m_status->text() : QString();
}

void SignOutCard::toggleLogoutInfo()
{
    if (m_info && m_info->isVisible()) {
        m_info->close();
        return;
    }
    if (!m_info) {
        m_info = new Popover(this);
        auto* text = new AccountLabel(logoutInfoText(), AccountFonts::sized(12), Palette::primaryText());
        text->setWordWrap(true);
        text->setFixedWidth(240);
        text->setContentsMargins(12, 12, 12, 12);
        m_info->setContentWidget(text);
    }
    m_info->showAnchored(m_help, Popover::Edge::Right);
}

} // namespace pellor
