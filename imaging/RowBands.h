#pragma once
// Pixel work split into bands of rows, one per processing thread. The caller runs the first band
// itself, so one thread means no hand-over at all.

#include <functional>

// Threads the operations use: every core by default.
int ProcessingThreads();
// 0 goes back to every core. The benchmarks compare one thread with all of them.
void SetProcessingThreads(int threads);

// Runs work(first, end) over [0, rows) in contiguous bands and returns when all are done.
void ForRowBands(int rows, const std::function<void(int first, int end)>& work);
