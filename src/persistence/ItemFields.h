#pragma once

#include "persistence/LocalItem.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>

#include <optional>

namespace pellor {

// A set of the item fields a user changes: the ones a request to the service
// carried, or the ones in which two copies of an item differ. Dates compare to
// the whole second, as the wire carries them.
class ItemFields {
public:
    enum class Field : quint8 {
        content = 1 << 0,
        status = 1 << 1,
        order = 1 << 2,
        boardId = 1 << 3,
        assignee = 1 << 4,
        archivedAt = 1 << 5,
        deletedAt = 1 << 6,
    };

    ItemFields() = default;
    ItemFields(std::initializer_list<Field> fields);
    static ItemFields all();
    // What a change of the whole item sends: every field but the deletion mark.
    static ItemFields everyRequestField();
    // The fields a sync settles one by one: the board follows the service's
    // copy, and the deletion mark is weighed against the whole item.
    static ItemFields mergeable();

    bool contains(Field field) const { return (m_bits & quint8(field)) != 0; }
    bool containsAll(ItemFields other) const { return (m_bits & other.m_bits) == other.m_bits; }
    bool isEmpty() const { return m_bits == 0; }
    void insert(Field field) { m_bits |= quint8(field); }
    ItemFields united(ItemFields other) const { return fromBits(m_bits | other.m_bits); }
    ItemFields without(ItemFields other) const { return fromBits(m_bits & ~other.m_bits); }
    // In a fixed order: content, status, order, board, assignee, archive, deletion.
    QList<Field> list() const;
    friend bool operator==(ItemFields, ItemFields) = default;

    static bool same(Field field, const LocalItem& a, const LocalItem& b);
    static void copy(Field field, const LocalItem& from, LocalItem& to);
    // The fields, among `among`, in which `a` and `b` differ.
    static ItemFields differing(const LocalItem& a, const LocalItem& b, ItemFields among = all());

    // Field names as the store keeps them.
    QJsonArray toJson() const;
    // None unless the list is clean: an array of at least one name, every
    // one a field this version knows. An empty list, a damaged one, or one
    // that names anything else (written by a newer version, or garbled) does
    // not say which fields were set, so it says nothing at all: dropping the
    // names it cannot read would make the rest look like the whole record.
    static std::optional<ItemFields> fromJson(const QJsonValue& names);

private:
    static ItemFields fromBits(quint8 bits)
    {
        ItemFields fields;
        fields.m_bits = bits;
        return fields;
    }

    quint8 m_bits = 0;
};

} // namespace pellor
