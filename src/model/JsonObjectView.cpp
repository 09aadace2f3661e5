/*
 * Finds members of one object on a shared tape, which may come from parsed text or from a
 * QJsonObject written out first.
 */
#include "model/JsonObjectView.h"

#include <QJsonDocument>

namespace pellor {

JsonObjectView::JsonObjectView(std::shared_ptr<const JsonTape> tape, quint32 index)
    : m_tape(std::move(tape))
    , m_index(index)
{
    Q_ASSERT(m_tape && m_tape->token(m_index).type == JsonTape::Type::object);
}

JsonObjectView::JsonObjectView(const QJsonObject& object)
    : m_tape(JsonTape::parse(QJsonDocument(object).toJson(QJsonDocument::Compact)))
{
}

quint32 JsonObjectView::member(QLatin1String name) const
{
    // 0 can stand for "none" because a value comes after both its object and its key, so its index
    // is at least 2.
    quint32 found = 0;
    for (quint32 key = firstKey(); key < endOfMembers(); key = nextKey(key)) {
        if (m_tape->spells(m_tape->token(key), name))
            found = key + 1;
    }
    return found;
}

} // namespace pellor
