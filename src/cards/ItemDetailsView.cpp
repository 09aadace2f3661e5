/*
 * Lays out one item's dates and author as a grid of icon, caption and value. Everything is read
 * from the item once, in the constructor, and the labels hold the resulting text, so a later
 * change to the item does not reach a view that is already built. A date passes through
 * formatted(), where an invalid one becomes empty text, and a missing author becomes empty text
 * too, so the row stays in place with a blank value.
 */
#include "cards/ItemDetailsView.h"

#include "ui/Icons.h"
#include "ui/Palette.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>

namespace pellor {

QString ItemDetailsView::formatted(const QDateTime& when)
{
    if (!when.isValid())
        return QString();
    // Converted before the date and time are taken apart, because the day itself can change: 23:30
    // UTC on 4 March is 00:30 on 5 March in a zone one hour ahead.
    const QDateTime local = when.toLocalTime();
    const QLocale locale;
    // The month's short name, the day and the year, then the short time.
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ")
        + locale.toString(local.time(), QLocale::ShortFormat);
}

ItemDetailsView::ItemDetailsView(const Item& item, QWidget* parent)
    : QWidget(parent)
{
    setMinimumWidth(240);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    const struct {
        const char* icon;
        QString label;
        QString value;
    } rows[] = {
        {"card-calendar-plus", tr("Created"), formatted(item.createdAt)},
        {"card-clock", tr("Updated"), formatted(item.updatedAt)},
        {"person-circle", tr("Created By"), item.author.value_or(QString())},
    };
    int row = 0;
    for (const auto& entry : rows) {
        auto* icon = new QLabel(this);
        icon->setPixmap(Icons::pixmap(QString::fromLatin1(entry.icon), QSize(14, 14), Palette::secondaryLabel(),
                                          devicePixelRatioF()));
        auto* label = new QLabel(entry.label, this);
        auto* value = new QLabel(entry.value, this);
        // The shared object name tells the value labels apart from the captions in a lookup or a
        // style sheet.
        value->setObjectName(QStringLiteral("detailValue"));
        for (QLabel* text : {label, value}) {
            text->setTextFormat(Qt::PlainText); // an author's name is shown as written
            QFont font = text->font();
            font.setPixelSize(12);
            text->setFont(font);
        }
        QPalette secondary = label->palette();
        secondary.setColor(QPalette::WindowText, Palette::secondaryLabel());
        label->setPalette(secondary);
        QPalette primary = value->palette();
        primary.setColor(QPalette::WindowText, Palette::primaryText());
        value->setPalette(primary);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(icon, row, 0);
        grid->addWidget(label, row, 1);
        grid->addWidget(value, row, 2);
        ++row;
    }
    // Extra width goes to the values alone, so icons and captions keep their natural width.
    grid->setColumnStretch(2, 1);
}

} // namespace pellor
