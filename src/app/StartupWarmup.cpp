#include "app/StartupWarmup.h"

#include <QDBusConnection>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>

namespace pellor {

StartupWarmup::StartupWarmup()
    : m_fonts([] {
        // Measuring text loads the font list and the default family's
        // fallbacks, which every thread shares.
        QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("Pellor"));
    })
    , m_bus([] { QDBusConnection::sessionBus(); })
{
}

StartupWarmup::~StartupWarmup()
{
    m_bus.join();
    m_fonts.join();
}

} // namespace pellor
