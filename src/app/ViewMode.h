#pragma once

#include <QString>

namespace pellor {

// The status tab the workspace shows, in tab order.
enum class ViewMode { todo, inProgress, done };

// "todo", "inProgress", "done".
QString viewModeText(ViewMode mode);

// Which boards the sidebar lists.
enum class SidebarMode { active, archived };

} // namespace pellor
