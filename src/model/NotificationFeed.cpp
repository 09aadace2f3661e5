/*
 * Keeps one shared empty feed, built on the first call.
 */
#include "model/NotificationFeed.h"

namespace pellor {

const NotificationFeed& NotificationFeed::empty()
{
    static const NotificationFeed feed;
    return feed;
}

} // namespace pellor
