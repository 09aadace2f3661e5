/*
 * Relays a page's answer as a signal and drops answers without a title.
 */
#include "text/PendingLinkTitles.h"

namespace pellor {

void PendingLinkTitles::answer(const QString& linkText, const std::optional<QString>& markdown)
{
    if (markdown)
        emit titled(linkText, *markdown);
}

} // namespace pellor
