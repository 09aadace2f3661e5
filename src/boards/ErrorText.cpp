/*
 * Turns a captured exception into a text for the user or into yes/no answers about what went
 * wrong. The stored exception is rethrown and caught by type; the predicates do this through
 * storeErrorIn or apiErrorIn and then look at the copy they get back. A null pointer gives an
 * empty text, no error and false.
 */
#include "boards/ErrorText.h"

#include "api/ApiError.h"
#include "persistence/StoreError.h"

#include <stdexcept>

namespace pellor {

namespace {

std::optional<StoreError> storeErrorIn(const std::exception_ptr& error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so null has to leave before the try.
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const StoreError& storeError) {
        return storeError;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

QString errorDescription(const std::exception_ptr& error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& apiError) {
        return apiError.description();
    } catch (const StoreError& storeError) {
        return storeError.message();
    } catch (const std::exception& other) {
        // This handler stays below the two specific ones: handlers are tried in order, and a base
        // class placed first would take their errors.
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("The operation couldn't be completed.");
    }
}

bool refusedForRoom(const std::exception_ptr& error)
{
    const std::optional<StoreError> storeError = storeErrorIn(error);
    return storeError && storeError->isFullDisk();
}

bool refusedWithARemedy(const std::exception_ptr& error)
{
    const std::optional<StoreError> storeError = storeErrorIn(error);
    return storeError && (storeError->isFullDisk() || storeError->isReadOnly());
}

std::optional<ApiError> apiErrorIn(const std::exception_ptr& error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& apiError) {
        return apiError;
    } catch (...) {
        return std::nullopt;
    }
}

bool refusedAccess(const std::exception_ptr& error)
{
    const std::optional<ApiError> apiError = apiErrorIn(error);
    // Only this code counts; a store error or a null pointer yields no ApiError, hence false.
    return apiError && apiError->code == QLatin1String("BOARD_ACCESS_DENIED");
}

bool outcomeUnknown(const std::exception_ptr& error)
{
    const std::optional<ApiError> apiError = apiErrorIn(error);
    if (!apiError || apiError->neverSent)
        return false; // a store failure, or a request that was never sent
    // With any other code the outcome counts as known.
    return apiError->code == ApiError::requestFailed || apiError->code == ApiError::invalidResponse
           || apiError->code == ApiError::decodingFailed;
}

} // namespace pellor
