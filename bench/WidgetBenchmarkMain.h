#pragma once

// The main of a benchmark that needs widgets: an application on the
// offscreen platform unless the caller picked one.

#include <benchmark/benchmark.h>

#include <QApplication>

namespace pellor::bench {

inline int runWidgetBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace pellor::bench
