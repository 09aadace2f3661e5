#pragma once

#include <QUrl>

#include <functional>

namespace pellor {

// The one way the app hands an address to the desktop's browser or mail
// client. Only web and mail addresses pass, so text from a user or the
// service can never make us launch a file or another program's handler.
class UrlOpener {
public:
    // Hands an allowed address to the desktop; true when the desktop took it.
    using Launcher = std::function<bool(const QUrl& url)>;

    // The desktop's own launcher (QDesktopServices).
    UrlOpener();
    // Tests pass a launcher of their own, so no browser ever starts.
    explicit UrlOpener(Launcher launcher);

    // http, https and mailto, with something to open.
    static bool isAllowed(const QUrl& url);

    // False, launching nothing, for an address that is not allowed; else
    // whatever the launcher reports.
    bool open(const QUrl& url) const;

private:
    Launcher m_launcher;
};

} // namespace pellor
