/*
 * Turns a captured exception into display text by rethrowing it and letting the catch clauses
 * choose by type.
 */
#include "boards/LocalizedErrorText.h"

#include "api/ApiError.h"
#include "persistence/StoreError.h"

namespace pellor {

QString localizedErrorDescription(const std::exception_ptr& error)
{
    const QString generic = QStringLiteral("The operation couldn't be completed.");
    // Rethrowing a null exception_ptr is undefined behaviour, so it has to be turned away before
    // the try block.
    if (!error)
        return generic;
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& apiError) {
        return QStringLiteral("%1 (ApiError %2.)").arg(generic, apiError.code);
    } catch (const StoreError& storeError) {
        return storeError.message();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return generic;
    }
}

} // namespace pellor
