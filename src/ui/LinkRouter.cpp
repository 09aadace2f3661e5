/*
 * Sorts a link by its scheme and hands it to the desktop launcher, to an app handler, or to
 * nobody. open() acts on what destinationOf() decides, so a caller can ask for the destination
 * first without launching anything. The registered app handler is shared by all default-built
 * routers and looked up at each open, so it may be registered after they are made.
 */
#include "ui/LinkRouter.h"

#include <QDesktopServices>
#include <QObject>

namespace pellor {

namespace {

struct RegisteredAppHandler {
    QPointer<QObject> owner;
    LinkRouter::AppHandler handler;
};

RegisteredAppHandler& registeredAppHandler()
{
    static RegisteredAppHandler registered;
    return registered;
}

} // namespace

LinkRouter::LinkRouter()
    : m_desktop([](const QUrl& url) { return QDesktopServices::openUrl(url); })
    , m_usesRegisteredApp(true)
{
}

LinkRouter::LinkRouter(UrlOpener::Launcher desktop, AppHandler app)
    : m_desktop(std::move(desktop))
    , m_app(std::move(app))
{
}

LinkRouter::Destination LinkRouter::destinationOf(const QUrl& url)
{
    if (UrlOpener::isAllowed(url))
        return Destination::desktop;
    if (!url.isValid() || url.isRelative())
        return Destination::refused;
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    // A note link names its vault or file in the host, path or query.
    if (scheme == u"obsidian")
        return url.host().isEmpty() && url.path().isEmpty() && !url.hasQuery() ? Destination::refused
                                                                              : Destination::desktop;
    if (scheme == u"pellor")
        return Destination::app;
    return Destination::refused;
}

bool LinkRouter::open(const QUrl& url) const
{
    switch (destinationOf(url)) {
    case Destination::refused:
        return false;
    case Destination::desktop:
        return m_desktop && m_desktop(url);
    case Destination::app:
        // A router given its own handler never falls back to the registered one, even if its own
        // is empty.
        if (!m_usesRegisteredApp)
            return m_app && m_app(url);
        const RegisteredAppHandler& registered = registeredAppHandler();
        // The owner pointer turns null when the owner is destroyed, so a handler that captured it
        // is not called afterwards.
        return registered.owner && registered.handler && registered.handler(url);
    }
    return false;
}

void LinkRouter::setAppHandler(QObject* owner, AppHandler handler)
{
    registeredAppHandler() = {owner, std::move(handler)};
}

} // namespace pellor
