#pragma once

namespace pellor {

// The highlighted entry of the left rail.
enum class RailSelection { activeBoards, boardsOverview, archivedBoards, notifications };

} // namespace pellor
