#pragma once

// A board engine over a store and settings in a temporary folder: what the
// workspace benchmarks drive. By default no service is reachable; given a
// service's address and a token, it talks to that service.

#include "api/NetworkService.h"
#include "boards/BoardViewModel.h"
#include "boards/ToastManager.h"
#include "persistence/InMemoryTokenStore.h"
#include "persistence/LocalStore.h"
#include "persistence/ModelContainer.h"
#include "persistence/RevisionHighlightController.h"

#include <QTemporaryDir>

#include <memory>

namespace pellor::bench {

struct OfflineEngine {
    QTemporaryDir folder;
    ModelContainer container{folder.filePath(QStringLiteral("default.store"))};
    LocalStore settings{folder.filePath(QStringLiteral("settings.ini"))};
    RevisionHighlightController revisions{settings};
    ToastManager toasts{[](int, std::function<void()>) {}};
    InMemoryTokenStore tokens;
    std::unique_ptr<NetworkService> network;
    std::unique_ptr<BoardViewModel> engine;

    explicit OfflineEngine(const QString& baseUrl = QStringLiteral("http://127.0.0.1:9"),
                           const QString& accessToken = QString())
    {
        if (!accessToken.isEmpty())
            tokens.save(accessToken, TokenStore::accessTokenAccount());
        NetworkService::Options options;
        options.baseUrl = baseUrl;
        options.log = [](const QString&) {};
        network = std::make_unique<NetworkService>(options, tokens);
        BoardViewModel::Dependencies deps;
        deps.network = network.get();
        deps.localStore = &settings;
        deps.revisionHighlightController = &revisions;
        deps.toastManager = &toasts;
        engine = std::make_unique<BoardViewModel>(deps);
    }
};

} // namespace pellor::bench
