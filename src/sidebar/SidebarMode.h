#pragma once

namespace pellor {

// Which boards the sidebar lists.
enum class SidebarMode { active, archived };

} // namespace pellor
