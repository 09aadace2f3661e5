#pragma once

#include <QString>

#include <stdexcept>

namespace pellor {

// A failure of the store of boards and items: a query, a write or a commit.
// Its message is what the user may be shown.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }

    QString message() const { return QString::fromStdString(what()); }
};

} // namespace pellor
