#pragma once

#include "api/ApiError.h"

#include <QString>

#include <exception>
#include <optional>

namespace pellor {

// What a toast says about a failure: a service error's message, a store
// error's message, or whatever any other error says of itself.
QString errorDescription(const std::exception_ptr& error);

// True when `error` is a change the store refused because the disk is full:
// its description says so, and what to do, where a message of its own would not.
bool refusedForRoom(const std::exception_ptr& error);

// True when `error` is a change the store refused for a cause the user can
// mend (a full disk, a store file that can only be read): its description
// says what to do.
bool refusedWithARemedy(const std::exception_ptr& error);

// The service error inside `error`, or none when it is something else.
std::optional<ApiError> apiErrorIn(const std::exception_ptr& error);

// True when the service refused a board this user no longer has access to.
bool refusedAccess(const std::exception_ptr& error);

// True when a service call ended without an answer (a time-out, a dropped or
// unreadable answer, a resend refused after a drop): the service may have
// applied it or not. A request no attempt of which can have reached the
// service (refused at connect, host not found, network unreachable, with
// nothing sent before) has a known outcome: nothing was applied.
bool outcomeUnknown(const std::exception_ptr& error);

} // namespace pellor
