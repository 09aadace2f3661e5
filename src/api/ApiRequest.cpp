/*
 * Reads and replaces header fields by case-insensitive name; on lookup the first match wins.
 */
#include "api/ApiRequest.h"

namespace pellor {

std::optional<QByteArray> ApiRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

void ApiRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    headers.removeIf([&](const QPair<QByteArray, QByteArray>& field) {
        return field.first.compare(name, Qt::CaseInsensitive) == 0;
    });
    // A replaced field ends up last in the list, not in its old place.
    headers.append({name, value});
}

} // namespace pellor
