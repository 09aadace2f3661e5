#pragma once

#include <QString>

namespace pellor {

// How a toast names an item: its first few words, cut with an ellipsis.
QString firstWords(const QString& content);

} // namespace pellor
