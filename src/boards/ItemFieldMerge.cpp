#include "boards/ItemFieldMerge.h"

#include "persistence/ItemFields.h"

#include <algorithm>

namespace pellor {

namespace {

using Field = ItemFields::Field;

const ItemFields mergedFields = ItemFields::mergeable();

// The latest unanswered write that sent the service's value of the field.
const UnansweredWrite* ownWriteOf(Field field, const LocalItem& service, const QList<UnansweredWrite>& writes)
{
    for (auto write = writes.crbegin(); write != writes.crend(); ++write) {
        if (write->fields.contains(field) && ItemFields::same(field, write->sent, service))
            return &*write;
    }
    return nullptr;
}

enum class Side { service, local, conflict };

Side sideOf(Field field, const std::optional<LocalItem>& base, const LocalItem& local, const LocalItem& service,
            const QList<UnansweredWrite>& writes, const std::optional<ItemFields>& changedHere)
{
    if (ItemFields::same(field, local, service))
        return Side::service;
    if (const UnansweredWrite* own = ownWriteOf(field, service, writes)) {
        // The service holds what this computer asked for: changed here
        // again since, the later value stands; else the service's. A write
        // an older version noted keeps no record of what followed it: the
        // value here, which differs from it, stands, as it did there.
        return own->held && ItemFields::same(field, local, *own->held) ? Side::service : Side::local;
    }
    if (base) {
        // A field set here and then set back is still a change of the user's
        // here: it meets the service's change as a conflict, never silently.
        const bool setHere = changedHere ? changedHere->contains(field) : !ItemFields::same(field, local, *base);
        if (!setHere)
            return Side::service; // only the service changed it
        if (ItemFields::same(field, service, *base))
            return Side::local; // only this computer changed it
    }
    // Both archived it, at different moments: they agree, and the service's
    // date stands.
    if (field == Field::archivedAt && local.archivedAt.has_value() == service.archivedAt.has_value())
        return Side::service;
    return Side::conflict;
}

} // namespace

bool ItemFieldMerge::onlyOwnWritesSince(const LocalItem& base, const LocalItem& service,
                                        const QList<UnansweredWrite>& writes)
{
    if (service.boardId != base.boardId)
        return false;
    const QList<Field> fields = mergedFields.list();
    return std::all_of(fields.cbegin(), fields.cend(), [&](Field field) {
        return ItemFields::same(field, service, base) || ownWriteOf(field, service, writes);
    });
}

ItemFieldMerge::Outcome ItemFieldMerge::merge(const std::optional<LocalItem>& base, const LocalItem& local,
                                              const LocalItem& service, const QList<UnansweredWrite>& writes,
                                              const std::optional<ItemFields>& changedHere, bool mergedAway)
{
    Outcome outcome;
    outcome.merged = local;
    outcome.merged.boardId = service.boardId;
    outcome.merged.revision = service.revision;
    outcome.merged.didSync = false;

    if (local.deletedAt) {
        // Someone else's change since the base brings the item back; a move
        // to another board is such a change too.
        const bool movedThere = !mergedAway && base && !ItemFields::same(Field::boardId, service, *base)
                                && !ownWriteOf(Field::boardId, service, writes);
        if (movedThere) {
            outcome.merged = service;
            outcome.deletionLost = true;
            return outcome;
        }
        for (const Field field : mergedFields.list()) {
            if (ItemFields::same(field, service, base.value_or(local)) || ownWriteOf(field, service, writes))
                continue;
            outcome.merged = service;
            outcome.deletionLost = true;
            return outcome;
        }
        outcome.keepsLocalChange = true;
        return outcome;
    }

    for (const Field field : mergedFields.list()) {
        switch (sideOf(field, base, local, service, writes, changedHere)) {
        case Side::local:
            outcome.keepsLocalChange = true;
            break;
        case Side::conflict:
            outcome.replacedLocalChange = true;
            [[fallthrough]];
        case Side::service:
            ItemFields::copy(field, service, outcome.merged);
            break;
        }
    }
    if (!outcome.keepsLocalChange) {
        outcome.merged = service;
        outcome.merged.didSync = true;
    }
    return outcome;
}

} // namespace pellor
