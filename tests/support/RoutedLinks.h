#pragma once

#include "ui/LinkRouter.h"

#include <QList>
#include <QUrl>

namespace pellor::test {

// Where clicked links went, recorded instead of opened: those handed to the
// desktop and those kept in the app.
struct RoutedLinks {
    QList<QUrl> desktop;
    QList<QUrl> app;

    LinkRouter router()
    {
        return LinkRouter(
            [this](const QUrl& url) {
                desktop << url;
                return true;
            },
            [this](const QUrl& url) {
                app << url;
                return true;
            });
    }
};

} // namespace pellor::test
