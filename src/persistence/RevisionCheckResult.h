#pragma once

namespace pellor {

// What a revision reported between syncs says about a board's checkpoint.
enum class RevisionCheckResult {
    noRevision, // no revision was given
    gap,        // two or more ahead: the board has changes this computer has not fetched
    inStep,     // not ahead, or exactly one ahead and now the checkpoint
};

} // namespace pellor
