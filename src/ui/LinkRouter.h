#pragma once

#include "ui/UrlOpener.h"

#include <QPointer>
#include <QUrl>

#include <functional>

class QObject;

namespace pellor {

// Where a link clicked in item text goes. Web and mail addresses and
// "obsidian:" notes go to the desktop, which knows the program that owns each
// scheme; "pellor:" links stay in this app; every other scheme ("file:" among
// them) is refused, so text from a user or the service never launches a file
// or an unknown program.
class LinkRouter {
public:
    enum class Destination { refused, desktop, app };
    // Takes one of the app's own links; true when it was taken.
    using AppHandler = std::function<bool(const QUrl& url)>;

    // The desktop's launcher (QDesktopServices) and the app's own handler,
    // as registered with setAppHandler.
    LinkRouter();
    // Tests pass their own, so no program ever starts.
    LinkRouter(UrlOpener::Launcher desktop, AppHandler app);

    static Destination destinationOf(const QUrl& url);

    // False, handing nothing on, for a refused link; else whether its
    // destination took it.
    bool open(const QUrl& url) const;

    // The app's own handling of its links, for as long as `owner` lives; the
    // main window registers it, so without one the app's links go nowhere.
    static void setAppHandler(QObject* owner, AppHandler handler);

private:
    UrlOpener::Launcher m_desktop;
    AppHandler m_app;
    bool m_usesRegisteredApp = false;
};

} // namespace pellor
