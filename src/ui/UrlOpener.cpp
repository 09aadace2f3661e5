/*
 * Checks an address's scheme and content before passing it to a launcher function, by default the
 * desktop's.
 */
#include "ui/UrlOpener.h"

#include <QDesktopServices>

namespace pellor {

UrlOpener::UrlOpener()
    : UrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

UrlOpener::UrlOpener(Launcher launcher)
    : m_launcher(std::move(launcher))
{
}

bool UrlOpener::isAllowed(const QUrl& url)
{
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    if (scheme == u"http" || scheme == u"https")
        return !url.host().isEmpty();
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return false;
}

bool UrlOpener::open(const QUrl& url) const
{
    // An empty launcher gives false here; calling an empty std::function would throw.
    return isAllowed(url) && m_launcher && m_launcher(url);
}

} // namespace pellor
