#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <optional>

namespace pellor {

// Where a new board lives: only on this computer, or on the service.
enum class StorageOption { local, cloud };

// "local" or "cloud".
QString storageOptionText(StorageOption option);

// The option whose text equals the text exactly; no value otherwise.
std::optional<StorageOption> storageOptionFromText(QStringView text);

// local, cloud.
const QList<StorageOption>& allStorageOptions();

// An option hashes as its text.
size_t qHash(StorageOption option, size_t seed = 0);

} // namespace pellor

Q_DECLARE_METATYPE(pellor::StorageOption)
