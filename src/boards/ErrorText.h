#pragma once

#include "api/ApiError.h"

#include <QString>

#include <exception>
#include <optional>

namespace pellor {

// What a toast says about a failure: a service error's message, a store
// error's message, or whatever any other error says of itself.
QString errorDescription(const std::exception_ptr& error);

// The service error inside `error`, or none when it is something else.
std::optional<ApiError> apiErrorIn(const std::exception_ptr& error);

} // namespace pellor
