#pragma once

#include <QSqlDatabase>
#include <QString>

namespace pellor {

// The layout of the store file: the tables LocalBoard and LocalItem with the
// attribute names of the models, their indexes, and the schema version kept
// in the file's user_version (major * 10000 + minor * 100 + patch).
class StoreSchema {
public:
    static QString versionText() { return QStringLiteral("1.0.0"); }
    static constexpr int userVersion = 1'00'00;

    // Creates what is missing in a new file and checks the version of an
    // existing one. Throws StoreError for a file written by a newer schema
    // or when a statement fails.
    static void apply(QSqlDatabase& database);

    // Column lists in schema order, as every statement of the store uses them.
    static QString boardColumns();
    static QString itemColumns();
};

} // namespace pellor
