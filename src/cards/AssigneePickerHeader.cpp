/*
 * Builds a clickable icon-and-title row, with a hairline below it on request, and reports clicks
 * through a callback. The two named constructors choose icon, title and colours and pass them to
 * the general one, which stacks the private button and divider in a layout without margins. The
 * button paints itself entirely from its state, so it holds the icon name and colours, while the
 * title lives in QAbstractButton's own text.
 */
#include "cards/AssigneePickerHeader.h"

#include "ui/Icons.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pellor {

namespace {

// An icon and a title, the whole row clickable, with the list rows' hover fill.
class HeaderRowButton : public QAbstractButton {
public:
    HeaderRowButton(QString icon, const QString& title, QColor iconColor, QColor textColor, QWidget* parent)
        : QAbstractButton(parent)
        , m_icon(std::move(icon))
        , m_iconColor(std::move(iconColor))
        , m_textColor(std::move(textColor))
    {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Has Qt repaint the button when the pointer enters or leaves; paintEvent reads
        // underMouse() and would otherwise show a stale fill.
        setAttribute(Qt::WA_Hover);
    }

    // The height comes to 32: 16 for the line, 6 above and below it, and 4 more.
    QSize sizeHint() const override { return {196, 16 + 2 * 6 + 4}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 7, 7);
            painter.fillPath(path, Palette::withAlpha(Palette::systemGray(), 0.12));
        }
        const QPixmap icon = Icons::pixmap(m_icon, QSize(18, 18), m_iconColor, devicePixelRatioF());
        painter.drawPixmap(QPointF(8, (height() - 18) / 2.0), icon);
        QFont font = this->font();
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(m_textColor);
        // The text starts at 8 + 18 + 10 = 36, past the icon and its gap; taking the same 36 off
        // the width ends the rectangle at the row's right edge.
        painter.drawText(QRectF(8 + 18 + 10, 0, width() - 36, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QString m_icon;
    QColor m_iconColor;
    QColor m_textColor;
};

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::hairline()); }
};

} // namespace

AssigneePickerHeader::AssigneePickerHeader(const QString& icon, const QString& title, const QColor& iconColor,
                                           const QColor& textColor, bool showsDivider, std::function<void()> onClick,
                                           QWidget* parent)
    : QWidget(parent)
    , m_button(new HeaderRowButton(icon, title, iconColor, textColor, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_button);
    if (showsDivider)
        layout->addWidget(new Divider(this));
    connect(m_button, &QAbstractButton::clicked, this, [onClick = std::move(onClick)] {
        // An empty std::function throws when called, so a header built without a callback just
        // ignores clicks.
        if (onClick)
            onClick();
    });
}

AssigneePickerHeader* AssigneePickerHeader::removeAssignee(bool showsDivider, std::function<void()> onClick)
{
    // The header is created without a parent, so the caller owns it until it is placed in a widget
    // or layout.
    return new AssigneePickerHeader(QStringLiteral("card-person-xmark"), QStringLiteral("Remove Assignee"),
                                    Palette::systemRed(), Palette::systemRed(), showsDivider, std::move(onClick));
}

AssigneePickerHeader* AssigneePickerHeader::clearFilter(std::function<void()> onClick)
{
    return new AssigneePickerHeader(QStringLiteral("card-filter-circle"), QStringLiteral("Clear Filter"),
                                    Palette::secondaryLabel(), Palette::primaryText(), true, std::move(onClick));
}

} // namespace pellor
