/*
 * Wraps the feedback text in a JSON object with one key.
 */
#include "model/FeedbackRequest.h"

namespace pellor {

QJsonObject FeedbackRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("text"), text}};
}

} // namespace pellor
