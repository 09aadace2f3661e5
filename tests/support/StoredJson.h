#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pellor::test {

// One of the store's JSON texts, an object (an item's base) or an array of
// objects (its notes), with one member of its first object rewritten as the
// raw `json`, as a damaged file or another version might hold it.
inline QByteArray withRawMember(const QByteArray& text, const char* name, const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    QJsonObject object = document.isArray() ? document.array().first().toObject() : document.object();
    object.remove(QLatin1String(name));
    const QByteArray rest = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const QByteArray rewritten = "{\"" + QByteArray(name) + "\":" + json + (object.isEmpty() ? "" : ",") + rest.mid(1);
    if (!document.isArray())
        return rewritten;
    QJsonArray others = document.array();
    others.removeFirst();
    const QByteArray tail = QJsonDocument(others).toJson(QJsonDocument::Compact);
    return "[" + rewritten + (others.isEmpty() ? QByteArray() : "," + tail.mid(1, tail.size() - 2)) + "]";
}

} // namespace pellor::test
