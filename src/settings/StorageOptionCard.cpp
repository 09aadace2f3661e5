/*
 * Shows one storage option as a tappable card with a radio mark, and a description that appears
 * while it is chosen. The card does not choose itself: it emits tapped(), and the owner passes the
 * outcome back through setState(). An animated level stands for the selection, and both the card
 * and the mark mix their colours and line widths from it, so they change together.
 */
#include "settings/StorageOptionCard.h"

#include "account/AccountFonts.h"
#include "account/AccountLabel.h"
#include "ui/AnimatedLevel.h"
#include "ui/Animations.h"
#include "ui/Palette.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pellor {

namespace {

// The round mark: an outlined circle, filled in the middle when chosen.
class RadioMark : public QWidget {
public:
    // The mark keeps only a pointer back to its card and reads the level while painting, so it has
    // no selection state of its own. It gets its parent when the card's layout takes it in.
    explicit RadioMark(const StorageOptionCard* card)
        : m_card(card)
    {
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal selected = m_card->selection();
        const QRectF circle(3, 3, 20, 20);
        if (selected > 0) {
            // The glow reaches 3 pixels beyond the 20-pixel circle and so fills the 26-pixel
            // widget exactly.
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::withAlpha(Palette::accentColor(), 0.2 * selected));
            painter.drawEllipse(circle.adjusted(-3, -3, 3, 3));
        }
        // The line grows from 1.5 to 2 and is inset by half its width, so it thickens inwards and
        // the outer edge stays put. At level 0.5 it is 1.75 wide and the dot is half transparent.
        const qreal line = 1.5 + 0.5 * selected;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::blended(Palette::hairline(), selected, Palette::accentColor()), line));
        painter.drawEllipse(circle.adjusted(line / 2, line / 2, -line / 2, -line / 2));
        if (selected > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::withAlpha(Palette::accentColor(), selected));
            painter.drawEllipse(QRectF(circle.center() - QPointF(5, 5), QSizeF(10, 10)));
        }
    }

private:
    const StorageOptionCard* m_card;
};

} // namespace

QString StorageOptionCard::title(StorageOption option)
{
    return option == StorageOption::local ? QStringLiteral("On My Mac") : QStringLiteral("In Cloud");
}

// The wording matches RemoteInfoView::explanation(), which has its own copy, so a change to one
// needs the same change in the other.
QString StorageOptionCard::descriptionText(StorageOption option)
{
    return option == StorageOption::local
        ? QStringLiteral("Not shared; stored only on this device. Removing the app removes the data. Nothing is sent to "
                         "servers.")
        : QStringLiteral("Stored in the cloud and shareable with others. Data remains available after reinstall/relogin.");
}

StorageOptionCard::StorageOptionCard(StorageOption option, QWidget* parent)
    : QWidget(parent)
    , m_option(option)
    , m_selection(new AnimatedLevel(Motion::easeOut(0.15), this))
    , m_title(new AccountLabel(title(option), AccountFonts::body(), Palette::primaryText()))
    , m_radio(new RadioMark(this))
    , m_description(new AccountLabel(descriptionText(option), AccountFonts::caption(), Palette::secondaryLabel()))
    , m_hint(new AccountLabel(tr("Sign in to enable cloud sync"), AccountFonts::caption(), Palette::secondaryLabel()))
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title(option));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(m_title);
    top->addStretch(1);
    top->addWidget(m_radio);
    column->addLayout(top);
    m_description->setWordWrap(true);
    column->addWidget(m_description);
    column->addWidget(m_hint);
    // A change of choice eases out, in the card and its mark.
    connect(m_selection, &AnimatedLevel::changed, this, [this] {
        update();
        m_radio->update();
    });
    // Hidden at once, so that a new card starts folded instead of fading its description out.
    m_description->hide();
    setState(false, true);
}

qreal StorageOptionCard::selection() const
{
    return m_selection->level();
}

// Called on every refresh of the dialog, often with unchanged values, so repeating a state must do
// no harm.
void StorageOptionCard::setState(bool selected, bool enabled)
{
    m_selected = selected;
    m_available = enabled;
    m_selection->setOn(selected);
    Animations::fadeVisible(m_description, selected, Motion::easeOut(0.15));
    m_hint->setVisible(!enabled);
    if (enabled) {
        // Removing the effect also deletes it. The check below keeps the present one when the card
        // is already dimmed, instead of building another at each call.
        setGraphicsEffect(nullptr);
    } else if (!graphicsEffect()) {
        // The effect covers the card together with its children, so the texts and the mark are
        // dimmed too.
        auto* dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(0.6);
        setGraphicsEffect(dim);
    }
    m_radio->update();
    update();
}

void StorageOptionCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the card calls the tap off. A dimmed card still emits tapped(), and
    // NewBoardForm::select() is what turns the choice down.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void StorageOptionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal selected = m_selection->level();
    // The outline grows from 1 to 1.5 with the level; insetting the path by half of that keeps it
    // inside the widget at each stage.
    const qreal line = 1 + 0.5 * selected;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), 12, 12);
    painter.fillPath(shape, Palette::blended(Palette::subtleFill(), selected, Palette::accentFill()));
    painter.setPen(QPen(Palette::blended(Palette::hairline(), selected, Palette::accentColor()), line));
    painter.drawPath(shape);
}

} // namespace pellor
