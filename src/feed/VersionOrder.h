#pragma once

#include <QStringView>

#include <compare>

namespace pellor {

// Orders version texts such as "1.10.0" and "1.9": dot-separated numbers
// compared one by one (a missing or non-numeric piece counts as 0), then,
// when those agree, the whole texts with digit runs compared by value.
// less: `a` is the older version.
std::strong_ordering compareVersions(QStringView a, QStringView b);

// The texts compared with digit runs by their value, without locale rules.
std::strong_ordering compareNumericAware(QStringView a, QStringView b);

} // namespace pellor
