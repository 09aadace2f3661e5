#pragma once

#include <QUrl>

namespace pellor {

// What the status check and the decoder need of an HTTP answer: its status
// code and the address it came from (after any redirect).
struct HttpAnswer {
    int status = 0;
    QUrl url;
};

} // namespace pellor
