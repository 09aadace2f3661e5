/*
 * Handles sets of item fields, one bit per field, and compares or copies those fields between two
 * items. Whatever walks a set goes through list(), which filters everyField, so results come in
 * that order whatever the order of insertion. differing() asks same() about each field of the
 * given set, and the JSON form is an array of the names from nameOf(), which fromJson() matches
 * back against the same table.
 */
#include "persistence/ItemFields.h"

#include <algorithm>

namespace pellor {

namespace {

using Field = ItemFields::Field;

// A new field must be entered here as well as in the switches below: one left out would be missing
// from all() and list(), and fromJson() would refuse its name.
constexpr Field everyField[] = {Field::content,  Field::status,     Field::order,    Field::boardId,
                                Field::assignee, Field::archivedAt, Field::deletedAt};

// Drops the milliseconds: 10.200 s and 10.900 s both give 10. An absent date stays absent, so it
// differs from any date that is set.
std::optional<qint64> wholeSeconds(const std::optional<QDateTime>& date)
{
    return date ? std::optional<qint64>(date->toSecsSinceEpoch()) : std::nullopt;
}

// These names are stored, so changing one makes fromJson() refuse lists written with the old name.
QString nameOf(Field field)
{
    switch (field) {
    case Field::content: return QStringLiteral("content");
    case Field::status: return QStringLiteral("status");
    case Field::order: return QStringLiteral("order");
    case Field::boardId: return QStringLiteral("boardId");
    case Field::assignee: return QStringLiteral("assignee");
    case Field::archivedAt: return QStringLiteral("archivedAt");
    case Field::deletedAt: return QStringLiteral("deletedAt");
    }
    return {};
}

} // namespace

ItemFields::ItemFields(std::initializer_list<Field> fields)
{
    for (const Field field : fields)
        insert(field);
}

ItemFields ItemFields::all()
{
    ItemFields fields;
    for (const Field field : everyField)
        fields.insert(field);
    return fields;
}

ItemFields ItemFields::everyRequestField()
{
    return {Field::content, Field::status, Field::order, Field::boardId, Field::assignee, Field::archivedAt};
}

ItemFields ItemFields::mergeable()
{
    return {Field::content, Field::status, Field::order, Field::assignee, Field::archivedAt};
}

QList<ItemFields::Field> ItemFields::list() const
{
    QList<Field> fields;
    for (const Field field : everyField) {
        if (contains(field))
            fields.append(field);
    }
    return fields;
}

bool ItemFields::same(Field field, const LocalItem& a, const LocalItem& b)
{
    switch (field) {
    case Field::content: return a.content == b.content;
    case Field::status: return a.status == b.status;
    case Field::order: return a.order == b.order;
    case Field::boardId: return a.boardId == b.boardId;
    case Field::assignee: return a.assignee == b.assignee;
    case Field::archivedAt: return wholeSeconds(a.archivedAt) == wholeSeconds(b.archivedAt);
    // Only the presence of the mark counts: two items deleted at different times are the same
    // here.
    case Field::deletedAt: return a.deletedAt.has_value() == b.deletedAt.has_value();
    }
    return true;
}

void ItemFields::copy(Field field, const LocalItem& from, LocalItem& to)
{
    switch (field) {
    case Field::content: to.content = from.content; break;
    case Field::status: to.status = from.status; break;
    case Field::order: to.order = from.order; break;
    case Field::boardId: to.boardId = from.boardId; break;
    case Field::assignee: to.assignee = from.assignee; break;
    // The date is copied whole, milliseconds included, though same() compares only seconds.
    case Field::archivedAt: to.archivedAt = from.archivedAt; break;
    case Field::deletedAt: to.deletedAt = from.deletedAt; break;
    }
}

ItemFields ItemFields::differing(const LocalItem& a, const LocalItem& b, ItemFields among)
{
    ItemFields fields;
    for (const Field field : among.list()) {
        if (!same(field, a, b))
            fields.insert(field);
    }
    return fields;
}

QJsonArray ItemFields::toJson() const
{
    QJsonArray names;
    for (const Field field : list())
        names.append(nameOf(field));
    return names;
}

std::optional<ItemFields> ItemFields::fromJson(const QJsonValue& names)
{
    if (!names.isArray() || names.toArray().isEmpty())
        return std::nullopt;
    ItemFields fields;
    for (const QJsonValue& name : names.toArray()) {
        // An element that is not a string matches no field, and so voids the whole list just as an
        // unknown name does.
        const auto known = std::find_if(std::begin(everyField), std::end(everyField),
                                        [&](Field field) { return name.isString() && name.toString() == nameOf(field); });
        if (known == std::end(everyField))
            return std::nullopt;
        // A name that occurs twice sets the same bit again, which changes nothing.
        fields.insert(*known);
    }
    return fields;
}

} // namespace pellor
