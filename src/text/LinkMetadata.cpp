/*
 * Writes a rating as value and scale, so 8.5 without a scale gives "8.5/10".
 */
#include "text/LinkMetadata.h"

#include <cmath>

namespace pellor {

namespace {

QString formatRatingNumber(double value)
{
    // Only a tiny excess counts as whole: 8.0004 prints "8", but 7.9999 prints "8.0".
    const bool whole = std::fabs(value - std::trunc(value)) < 0.001;
    return QString::asprintf(whole ? "%.0f" : "%.1f", value);
}

} // namespace

std::optional<QString> LinkMetadata::ratingText() const
{
    if (!ratingValue)
        return std::nullopt;
    return formatRatingNumber(*ratingValue) + u'/' + formatRatingNumber(ratingScale.value_or(10.0));
}

} // namespace pellor
