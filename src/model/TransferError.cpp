/*
 * Builds the exception's message: the description or, when that is empty, domain and code, as in
 * "BoardTransfer error -1".
 */
#include "model/TransferError.h"

namespace pellor {

TransferError::TransferError(const QString& domain, int code, const QString& description)
    : std::runtime_error(
          (description.isEmpty() ? QStringLiteral("%1 error %2").arg(domain).arg(code) : description).toStdString())
    , m_domain(domain)
    , m_code(code)
{
}

} // namespace pellor
