#pragma once

#include "model/JsonTape.h"

#include <QJsonObject>

#include <memory>

namespace pellor {

// One object of a parsed JSON text, as records read it; it keeps the text
// alive. An object built in code (tests, stored settings, error bodies read
// elsewhere) converts to one by being written out and read back.
class JsonObjectView {
public:
    JsonObjectView(std::shared_ptr<const JsonTape> tape, quint32 index);
    JsonObjectView(const QJsonObject& object); // NOLINT: a QJsonObject reads as one, by design

    const JsonTape& tape() const { return *m_tape; }
    const std::shared_ptr<const JsonTape>& sharedTape() const { return m_tape; }
    quint32 index() const { return m_index; }
    quint32 memberCount() const { return m_tape->token(m_index).size; }

    // Members in the order written: the key's token, its value's right after.
    quint32 firstKey() const { return m_index + 1; }
    quint32 endOfMembers() const { return m_tape->token(m_index).next; }
    quint32 nextKey(quint32 key) const { return m_tape->token(key + 1).next; }
    // The index of the value of the member spelled exactly `name`, the later
    // one when it is written twice (as in Qt); 0 when there is none.
    quint32 member(QLatin1String name) const;

private:
    std::shared_ptr<const JsonTape> m_tape;
    quint32 m_index = 0;
};

} // namespace pellor
