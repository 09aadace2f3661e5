/*
 * Parses the published changelog strictly and sorts its entries by version. The checks go from the
 * whole text to the object, to each list and to each line, and the first failure throws. The
 * result is built in a local variable, so a caller gets a complete document or none.
 */
#include "feed/ChangelogDocument.h"

#include "feed/VersionOrder.h"
#include "model/JsonDecodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace pellor {

ChangelogDocument ChangelogDocument::decode(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw JsonDecodingError(QString(), QStringLiteral("The data isn't valid JSON: %1.").arg(parseError.errorString()));
    if (!json.isObject())
        throw JsonDecodingError(QString(), QStringLiteral("Expected a dictionary of versions."));

    ChangelogDocument document;
    const QJsonObject object = json.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isArray())
            throw JsonDecodingError(it.key(), QStringLiteral("Expected a list of change lines."));
        ChangelogEntry entry{it.key(), {}};
        const QJsonArray lines = it.value().toArray();
        for (qsizetype index = 0; index < lines.size(); ++index) {
            // The error path names the version and the zero-based line: a bad second line under
            // "1.2.0" is reported as "1.2.0[1]".
            if (!lines.at(index).isString())
                throw JsonDecodingError(QStringLiteral("%1[%2]").arg(it.key()).arg(index),
                                        QStringLiteral("Expected a change line as text."));
            entry.changes.append(lines.at(index).toString());
        }
        document.entries.append(std::move(entry));
    }
    // QJsonObject iterates by key text, not in the order of the source, and text order puts
    // "1.10.0" before "1.9.0". Versions that compare as equal keep their key order.
    std::stable_sort(document.entries.begin(), document.entries.end(),
                     [](const ChangelogEntry& a, const ChangelogEntry& b) {
                         return compareVersions(a.version, b.version) == std::strong_ordering::greater;
                     });
    return document;
}

} // namespace pellor
