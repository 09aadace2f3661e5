/*
 * Posts one piece of feedback text as JSON; the answer's body is dropped, and a failed status
 * surfaces as a thrown ApiError.
 */
#include "api/FeedbackRepository.h"

#include "api/NetworkService.h"
#include "model/FeedbackRequest.h"

namespace pellor {

FeedbackRepository::FeedbackRepository(NetworkService& client)
    : m_client(&client)
{
}

QCoro::Task<> FeedbackRepository::submit(QString text) const
{
    NetworkService& client = *m_client;
    FeedbackRequest body;
    body.text = text;
    co_await client.send(client.makeJSONRequest(QStringLiteral("/api/feedback"), "POST", body.toJson()));
}

} // namespace pellor
