#pragma once

#include <QJsonObject>
#include <QString>

namespace pellor {

// Feedback as the user wrote it; an empty text is still sent.
struct FeedbackRequest {
    QString text;

    QJsonObject toJson() const;
};

} // namespace pellor
