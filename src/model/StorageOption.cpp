/*
 * Ties each storage option to one text, which also drives lookup and hashing. A new option needs a
 * case in storageOptionText() and an entry in allStorageOptions(), or storageOptionFromText() will
 * not find it.
 */
#include "model/StorageOption.h"

#include <QHashFunctions>

namespace pellor {

QString storageOptionText(StorageOption option)
{
    switch (option) {
    case StorageOption::local:
        return QStringLiteral("local");
    case StorageOption::cloud:
        return QStringLiteral("cloud");
    }
    // Getting here is undefined behaviour, so a number cast to StorageOption must already be one
    // of the two options.
    Q_UNREACHABLE();
}

std::optional<StorageOption> storageOptionFromText(QStringView text)
{
    for (const StorageOption option : allStorageOptions()) {
        if (text == storageOptionText(option))
            return option;
    }
    return std::nullopt;
}

const QList<StorageOption>& allStorageOptions()
{
    static const QList<StorageOption> options{StorageOption::local, StorageOption::cloud};
    return options;
}

size_t qHash(StorageOption option, size_t seed)
{
    return ::qHash(storageOptionText(option), seed);
}

} // namespace pellor
