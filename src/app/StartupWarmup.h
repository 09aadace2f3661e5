#pragma once

#include <thread>

namespace pellor {

// Gets the shared services the first frame needs ready on worker threads,
// while the main thread opens the store and builds the window:
// - the fonts: otherwise the window's first text layout loads fontconfig
//   and Qt's font database on the main thread, just before the first paint;
// - the session bus: otherwise the accessibility bridge, made with the first
//   labelled widget, waits on the main thread for the bus to connect.
// Qt guards both, so the main thread simply waits for whatever part is not
// finished yet.
//
// Start it once the application object exists; it joins on destruction.
class StartupWarmup {
public:
    StartupWarmup();
    ~StartupWarmup();

    StartupWarmup(const StartupWarmup&) = delete;
    StartupWarmup& operator=(const StartupWarmup&) = delete;

private:
    std::thread m_fonts;
    std::thread m_bus;
};

} // namespace pellor
