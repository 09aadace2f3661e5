#pragma once

#include <QString>

#include <stdexcept>

namespace pellor {

// A response that does not have the shape its record needs. The message names
// the path of the offending key ("newItems[3].revision") and what was wrong.
class JsonDecodingError : public std::runtime_error {
public:
    JsonDecodingError(const QString& path, const QString& reason);

    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }

    // The same failure seen from the enclosing object: `key` goes in front of
    // the path, so nested records report where they sat in the document.
    JsonDecodingError nestedIn(const QString& key) const;

private:
    QString m_path;
    QString m_reason;
};

} // namespace pellor
