#pragma once

#include "persistence/LocalItem.h"
#include "persistence/UnansweredWrite.h"

#include <QList>

#include <optional>

namespace pellor {

// Decides, field by field, what an item changed here becomes when the service
// has a newer copy of it. A field this computer changed since the base (the
// last copy both sides agreed on) keeps its value here; every other field
// takes the service's. Changed means set by an operation here, also when a
// later one set the base's value again. Only a field both sides changed, to
// different values, is a conflict: the service's value wins it, and the user
// hears of it. A deletion made here stands unless someone else changed the
// item since the base, or moved it to another board; then the item comes
// back as the service holds it.
//
// Two readings are deliberate, as the protocol carries no request identities
// to tell the cases apart, and neither loses anything of the user's own:
// - A field the service holds at its base value counts as unchanged there: a
//   member who set it and set it back made no change to it, so a change of
//   it made here offline goes up.
// - A service value equal to what this computer sent in a request whose
//   answer never came (an unanswered write: also every upload of a sync
//   whose answer was not stored) counts as this computer's own, never as
//   someone else's change, even should another member have set the same
//   value meanwhile; a change made here after that request then stands.
//   A note kept by a store of the previous schema never recorded what this
//   computer held after its request, so the value here stands over the
//   service's equal copy, as that release decided.
//   A request that surely never reached the server is noted as no such
//   write: its change meets another member's as a conflict, with a word.
class ItemFieldMerge {
public:
    struct Outcome {
        // The user fields merged, on the service's board and revision.
        LocalItem merged;
        // Some field keeps a value the service does not hold yet: the item
        // still waits for upload.
        bool keepsLocalChange = false;
        // A change made here gave way to someone else's.
        bool replacedLocalChange = false;
        // The deletion made here gave way: the item is back.
        bool deletionLost = false;
    };

    // `base` is absent for an item whose base is not known (kept by an older
    // version): every field the two sides hold differently, and that no
    // unanswered write of this computer explains, then goes to the service.
    // `changedHere` names the fields operations here set since the base;
    // when it is not known, they are the fields in which `local` differs
    // from the base.
    // `mergedAway`: the deletion made here merged the item into another
    // one, which holds its text: it follows the item wherever another
    // member moves it, so the text stays held once.
    static Outcome merge(const std::optional<LocalItem>& base, const LocalItem& local, const LocalItem& service,
                         const QList<UnansweredWrite>& writes,
                         const std::optional<ItemFields>& changedHere = std::nullopt, bool mergedAway = false);

    // Whether every field in which the service's copy differs from `base`
    // holds what one of `writes` sent for it, read as above: the copy's
    // later revisions are then this computer's own. A copy on another board
    // is not.
    static bool onlyOwnWritesSince(const LocalItem& base, const LocalItem& service,
                                   const QList<UnansweredWrite>& writes);
};

} // namespace pellor
