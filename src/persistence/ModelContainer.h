#pragma once

#include "persistence/ModelContext.h"

#include <QString>

#include <memory>

namespace pellor {

// The one store file of boards and items. Opening it creates the file and
// its tables when needed and checks the schema version; the app shell picks
// the path. Its context is what every store operation takes.
class ModelContainer {
public:
    // Throws StoreError when the file cannot be opened or set up.
    explicit ModelContainer(const QString& path);
    ~ModelContainer();
    ModelContainer(const ModelContainer&) = delete;
    ModelContainer& operator=(const ModelContainer&) = delete;

    ModelContext& mainContext() { return *m_context; }
    const QString& path() const { return m_path; }

    // "<data folder>/net.pellor/default.store".
    static QString defaultPath();

private:
    QString m_path;
    QString m_connectionName;
    std::unique_ptr<ModelContext> m_context;
};

} // namespace pellor
