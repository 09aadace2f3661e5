#pragma once

#include <QSqlError>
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

    // SQLite's own words first, then the driver's, apart: QSqlError::text()
    // runs the two together into one unreadable sentence.
    static QString describe(const QSqlError& error)
    {
        const QString database = error.databaseText().trimmed();
        const QString driver = error.driverText().trimmed();
        if (database.isEmpty() || database == driver)
            return driver;
        if (driver.isEmpty())
            return database;
        return QStringLiteral("%1 (%2)").arg(database, driver);
    }
};

} // namespace pellor
