#pragma once

#include <QString>

namespace pellor {

// One reason phrase per HTTP status code ("Not Found" for 404). Codes without
// a phrase of their own get the phrase of their class ("Client Error").
QString httpReasonPhrase(qint64 status);

} // namespace pellor
