#pragma once

#include <QString>

#include <stdexcept>

namespace pellor {

// Why dragged bytes could not be read back into a payload. `domain` is the
// payload's name ("BoardTransfer", "ItemTransfer") with code -1, or
// "QJsonParseError" with the parser's own error code when the bytes of an
// item payload are not JSON at all.
class TransferError : public std::runtime_error {
public:
    TransferError(const QString& domain, int code, const QString& description = QString());

    const QString& domain() const { return m_domain; }
    int code() const { return m_code; }

private:
    QString m_domain;
    int m_code;
};

} // namespace pellor
