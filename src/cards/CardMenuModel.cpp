/*
 * Works out which entries a card's context menu offers, and in what order, from a snapshot of the
 * card's state. Each optional group appends its own divider, and the last two entries are
 * unconditional, so a divider never ends the menu.
 */
#include "cards/CardMenuModel.h"

namespace pellor {

CardMenuModel::Entry CardMenuModel::entry(Action action)
{
    switch (action) {
    case Action::todo:
        return {false, action, QStringLiteral("Todo"), QStringLiteral("card-pause-circle"), false};
    case Action::inProgress:
        return {false, action, QStringLiteral("In Progress"), QStringLiteral("card-scope"), false};
    case Action::done:
        return {false, action, QStringLiteral("Done"), QStringLiteral("card-check-circle-fill"), false};
    case Action::archive:
        return {false, action, QStringLiteral("Archive"), QStringLiteral("archive"), false};
    case Action::unarchive:
        return {false, action, QStringLiteral("Unarchive"), QStringLiteral("card-archive-fill"), false};
    case Action::improveText:
        return {false, action, QStringLiteral("Improve Text"), QStringLiteral("sparkles"), false};
    case Action::edit:
        return {false, action, QStringLiteral("Edit"), QStringLiteral("pencil"), false};
    case Action::remove:
        return {false, action, QStringLiteral("Delete"), QStringLiteral("trash"), true};
    case Action::showDetails:
        return {false, action, QStringLiteral("Show details"), QStringLiteral("info"), false};
    case Action::copyContent:
        return {false, action, QStringLiteral("Copy content"), QStringLiteral("copy"), false};
    }
    // Reached only with a value outside the enum. The switch has no default, so a compiler can
    // warn when a new action is left out.
    return {};
}

QList<CardMenuModel::Entry> CardMenuModel::entries(const Input& input)
{
    QList<Entry> menu;
    // A divider carries copyContent as mere filler, so readers must test isDivider before they
    // look at the action.
    const Entry divider{true, Action::copyContent, {}, {}, false};
    const bool active = input.isBoardActive;

    if (active && !input.isArchived) {
        if (input.status != ItemStatus::todo)
            menu.append(entry(Action::todo));
        if (input.status != ItemStatus::inProgress)
            menu.append(entry(Action::inProgress));
        if (input.status != ItemStatus::done)
            menu.append(entry(Action::done));
        menu.append(divider);
    }
    // Archiving is offered for done cards only, while an archived card can be brought back
    // whatever its status.
    if (active && input.status == ItemStatus::done && !input.isArchived) {
        menu.append(entry(Action::archive));
        menu.append(divider);
    } else if (active && input.isArchived) {
        menu.append(entry(Action::unarchive));
        menu.append(divider);
    }
    if (active && !input.isEditing) {
        if (input.canImproveText)
            menu.append(entry(Action::improveText));
        menu.append(entry(Action::edit));
        menu.append(divider);
    }
    if (active) {
        menu.append(entry(Action::remove));
        menu.append(divider);
    }
    // On an inactive board these two are the whole menu, since every group above needs an active
    // one.
    menu.append(entry(Action::showDetails));
    menu.append(entry(Action::copyContent));
    return menu;
}

QStringList CardMenuModel::titles(const QList<Entry>& entries)
{
    QStringList titles;
    for (const Entry& entry : entries)
        titles.append(entry.isDivider ? QStringLiteral("—") : entry.title);
    return titles;
}

} // namespace pellor
