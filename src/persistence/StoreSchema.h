#pragma once

#include <QSqlDatabase>
#include <QString>

namespace pellor {

// The layout of the store file: the tables LocalBoard and LocalItem with the
// attribute names of the models, their indexes, and the schema version kept
// in the file's user_version (major * 10000 + minor * 100 + patch). Beside
// the model's fields an item row keeps the changes this computer sent for it
// without getting an answer and, while it waits for upload, the copy it last
// agreed on with the service (LocalDataService). 1.1 added the first column,
// holding whole items; 1.2 added the second and keeps only the fields a
// request carried; 1.3 added the table of moves the service has not
// confirmed; 1.4 keeps with each such move where the target board's changes
// stood when it was written down. An older file is brought up to date when
// opened.
class StoreSchema {
public:
    static QString versionText() { return QStringLiteral("1.4.0"); }
    static constexpr int userVersion = 1'04'00;

    // Creates what is missing in a new file and checks the version of an
    // existing one. Throws StoreError for a file written by a newer schema
    // or when a statement fails (one the disk had no room for says so).
    static void apply(QSqlDatabase& database);
    // Whether a set-up ever finished in the file: the tables come in one
    // transaction, so a file made by a start that got no further holds none.
    static bool isSetUp(QSqlDatabase& database);

    // Column lists in schema order, as every statement of the store uses them.
    static QString boardColumns();
    static QString itemColumns();
};

} // namespace pellor
