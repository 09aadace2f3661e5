/*
 * Shows the chosen emoji on a square button, with a small clear button beside it while one is set.
 * The value lives in m_emoji, and setEmoji() and the clear click both change it through refresh(),
 * which copies it to the painted face and sets tooltip, accessible name and visibility. A press
 * only announces itself and opens or closes the palette; the pick goes to the target field, and
 * the owner is expected to hand it back through setEmoji().
 */
#include "settings/EmojiSelectionButton.h"

#include "text/EmojiPickerView.h"
#include "ui/HoverHighlightModifier.h"
#include "ui/Icons.h"
#include "ui/Palette.h"
#include "ui/Popover.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace pellor {

namespace {

// Return presses the focused button as Space does, rather than the sheet's
// default button (the sheet would save with the palette never shown).
bool pressedByReturn(QToolButton* button, QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad flag is masked out so that the number pad's Enter counts too. On false the caller
    // passes the event to QToolButton, which keeps Space working.
    if (!isReturn || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // A held key clicks once; otherwise each repeat would open or close the palette in turn. The
    // repeats are still accepted below, so they don't travel on to the parent widget.
    if (!event->isAutoRepeat())
        button->click();
    event->accept();
    return true;
}

// The main button: the emoji, or the smiling face without one, on a rounded square.
class EmojiFace : public QToolButton {
public:
    EmojiFace(int size, QWidget* parent)
        : QToolButton(parent)
    {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches it; a click leaves focus in the name field.
        setFocusPolicy(Qt::TabFocus);
    }
    // A plain field with no setter: whoever changes it must also call update(), as refresh() does.
    QString emoji;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!pressedByReturn(this, event))
            QToolButton::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(shape, Palette::hoverFill());
        painter.setPen(QPen(Palette::strongHairline(), 1));
        painter.drawPath(shape);
        if (!emoji.isEmpty()) {
            QFont font = this->font();
            // The glyph scales with the button: at the default size of 32 the font is 19 pixels
            // high, and the fallback icon below is 16 pixels square, placed at 8, 8.
            font.setPixelSize(qRound(width() * 0.6));
            painter.setFont(font);
            painter.setPen(Palette::primaryText());
            painter.drawText(rect(), Qt::AlignCenter, emoji);
        } else {
            const int side = qRound(width() * 0.5);
            const QRect icon((width() - side) / 2, (height() - side) / 2, side, side);
            painter.drawPixmap(icon, Icons::pixmap(QStringLiteral("face-smiling"), icon.size(),
                                                   Palette::secondaryLabel(), devicePixelRatioF()));
        }
    }
};

// The round cross that removes the emoji, drawn in proportion to the main button. For a size of 32
// the widget is 19 pixels wide, the disc about 12.5 and the cross about 4.5.
class ClearEmojiButton : public QToolButton {
public:
    ClearEmojiButton(int size, QWidget* parent)
        : QToolButton(parent)
    {
        setFixedSize(qRound(size * 0.6), qRound(size * 0.6));
        setCursor(Qt::PointingHandCursor);
        // As on the main button, a click doesn't take the focus away from the field being edited.
        setFocusPolicy(Qt::TabFocus);
        setToolTip(QStringLiteral("Clear emoji"));
        setAccessibleName(QStringLiteral("Clear emoji"));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!pressedByReturn(this, event))
            QToolButton::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal side = width() * 0.66;
        const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withAlpha(Palette::secondaryLabel(), 0.9));
        painter.drawEllipse(circle);
        painter.setPen(QPen(Palette::windowBackground(), 1.4, Qt::SolidLine, Qt::RoundCap));
        const qreal inset = side * 0.32;
        const QRectF cross = circle.adjusted(inset, inset, -inset, -inset);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
    }
};

} // namespace

EmojiSelectionButton::EmojiSelectionButton(int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_main(new EmojiFace(size, this))
    , m_clear(new ClearEmojiButton(size, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_main);
    row->addWidget(m_clear);
    const auto hover = HoverHighlightStyle::background(Palette::withAlpha(Palette::systemGray(), 0.3), 8);
    HoverHighlightModifier::install(m_main, hover);
    HoverHighlightModifier::install(m_clear, hover);
    connect(m_main, &QAbstractButton::clicked, this, &EmojiSelectionButton::press);
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        // The value is cleared before the signal, so a slot on `cleared` already finds emoji()
        // empty. setEmoji() itself emits nothing, which lets the owner call it from its own
        // handlers without a loop.
        setEmoji(std::nullopt);
        emit cleared();
    });
    refresh();
}

void EmojiSelectionButton::setEmoji(const std::optional<QString>& emoji)
{
    m_emoji = emoji;
    refresh();
}

void EmojiSelectionButton::refresh()
{
    // The cast holds because the constructor always puts an EmojiFace in m_main. EmojiFace has no
    // Q_OBJECT macro, so qobject_cast is not an option here.
    static_cast<EmojiFace*>(m_main)->emoji = m_emoji.value_or(QString());
    m_main->setToolTip(m_emoji ? QStringLiteral("Change emoji") : QStringLiteral("Choose emoji"));
    m_main->setAccessibleName(m_main->toolTip());
    m_clear->setVisible(m_emoji.has_value());
    m_main->update();
}

void EmojiSelectionButton::press()
{
    // Sent on every press, including the one that closes an open palette, so a listener can't take
    // it to mean that a palette is about to appear.
    emit tapped();
    // m_popover is a QPointer and turns null by itself once the popover is deleted; the next press
    // then opens a new one.
    if (m_popover) {
        m_popover->close();
        return;
    }
    // Our own palette stands in for the desktop's character palette: it
    // types the pick into the name field like the keyboard would.
    m_popover = EmojiPickerView::showPalette(m_main, m_target);
}

} // namespace pellor
