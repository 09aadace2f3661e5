#pragma once

#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <optional>

namespace pellor {

// The status of an item, in its fixed order.
enum class ItemStatus { todo, inProgress, done };

// "TODO", "IN_PROGRESS" or "DONE": the only text form, on the wire and in the store.
QString itemStatusText(ItemStatus status);

// The status whose wire value equals the text exactly (case and all); no value otherwise.
std::optional<ItemStatus> itemStatusFromText(QStringView text);

// The coded form: a JSON string holding the wire value. Reading anything else
// throws JsonDecodingError.
QJsonValue itemStatusToJson(ItemStatus status);
ItemStatus itemStatusFromJson(const QJsonValue& value);

// todo, inProgress, done.
const QList<ItemStatus>& allItemStatuses();

// A status hashes as its wire value.
size_t qHash(ItemStatus status, size_t seed = 0);

} // namespace pellor

Q_DECLARE_METATYPE(pellor::ItemStatus)
