#pragma once

#include <QString>

#include <exception>

namespace pellor {

// The text an error gives of itself for display. A service error has none of
// its own: it reads as a generic failure naming its type and code, never the
// server's message. A store error, or any other error, gives its own text.
QString localizedErrorDescription(const std::exception_ptr& error);

} // namespace pellor
