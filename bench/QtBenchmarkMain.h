/*
 * Holds one macro that a benchmark program expands in place of its own main, so the Qt application
 * it builds lasts through every benchmark the program runs.
 */
#pragma once
// A benchmark program's main for code that needs a Qt application object (event loops, queued calls).

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// Expands to a whole main, so a program uses it once; the QCoreApplication is built before
// benchmark::Initialize reads the command line and is destroyed only after Shutdown.
#define MORVANE_QT_BENCHMARK_MAIN()                                                                          \
    int main(int argc, char** argv) {                                                                        \
        QCoreApplication app(argc, argv);                                                                    \
        benchmark::Initialize(&argc, argv);                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        return 0;                                                                                            \
    }
