#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace pellor {

// One released version and its change lines (markdown), in display order.
struct ChangelogEntry {
    QString version;
    QStringList changes;
    friend bool operator==(const ChangelogEntry&, const ChangelogEntry&) = default;
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::ChangelogEntry)
