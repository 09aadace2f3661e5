#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace pellor {

class NetworkService;

// Sends the feedback dialog's text.
class FeedbackRepository {
public:
    explicit FeedbackRepository(NetworkService& client);

    QCoro::Task<> submit(QString text) const;

private:
    NetworkService* m_client;
};

} // namespace pellor
