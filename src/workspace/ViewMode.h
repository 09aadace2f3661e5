#pragma once

#include "model/ItemStatus.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace pellor {

// The status tab the workspace shows, in tab order.
enum class ViewMode { todo, inProgress, done };

// "todo", "inProgress", "done".
QString viewModeText(ViewMode mode);
// Exactly one of the three texts above; nothing for any other text.
std::optional<ViewMode> viewModeFromText(QStringView text);

// todo, inProgress, done.
const QList<ViewMode>& allViewModes();

// Tabs and statuses map case by case, never by text.
ItemStatus itemStatus(ViewMode mode);
ViewMode viewMode(ItemStatus status);

// "Todo", "In Progress", "Done".
QString viewModeTitle(ViewMode mode);

// The status colour of the tabs, the composer and the cards: the system
// colour of the status darkened by a fixed fraction of black.
QColor viewModeTintColor(ViewMode mode);

} // namespace pellor

Q_DECLARE_METATYPE(pellor::ViewMode)
