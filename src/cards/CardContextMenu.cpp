/*
 * Fills a popup menu from prepared entries, colours it from the app's palette and passes each pick
 * on through one signal that carries the entry's action.
 */
#include "cards/CardContextMenu.h"

#include "ui/Icons.h"
#include "ui/Palette.h"

namespace pellor {

CardContextMenu::CardContextMenu(const QList<CardMenuModel::Entry>& entries, QWidget* parent)
    : QMenu(parent)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Palette::itemCardBackground());
    colours.setColor(QPalette::Base, Palette::itemCardBackground());
    colours.setColor(QPalette::WindowText, Palette::primaryText());
    colours.setColor(QPalette::Text, Palette::primaryText());
    colours.setColor(QPalette::ButtonText, Palette::primaryText());
    colours.setColor(QPalette::Highlight, Palette::accentFillStrong());
    colours.setColor(QPalette::HighlightedText, Palette::primaryText());
    setPalette(colours);
    for (const CardMenuModel::Entry& entry : entries) {
        if (entry.isDivider) {
            addSeparator();
            continue;
        }
        // The tint reaches the icon alone; the title keeps the text colour of the palette set
        // above, for a destructive entry too.
        const QColor tint = entry.isDestructive ? Palette::systemRed() : Palette::primaryText();
        QAction* action = addAction(Icons::icon(entry.icon, tint), entry.title);
        // Copied by value, because the handler runs long after the loop's entry reference is gone.
        const CardMenuModel::Action which = entry.action;
        connect(action, &QAction::triggered, this, [this, which] { emit chosen(which); });
    }
}

} // namespace pellor
