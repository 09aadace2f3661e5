/*
 * Maps each status tab to a fixed text name; a value outside the enum gives an empty string.
 */
#include "app/ViewMode.h"

namespace pellor {

QString viewModeText(ViewMode mode)
{
    switch (mode) {
    case ViewMode::todo:
        return QStringLiteral("todo");
    case ViewMode::inProgress:
        return QStringLiteral("inProgress");
    case ViewMode::done:
        return QStringLiteral("done");
    }
    return {};
}

} // namespace pellor
