#pragma once
// One line on standard error while a long command runs: done of all, percent, rate and time left,
// redrawn a few times a second. Only while standard error is a terminal and --quiet is not given:
// pipes and scripts see only the command's output. The line is cleared when the work ends.

#include "cli/CliCommand.h"

#include <QElapsedTimer>

#include <atomic>
#include <thread>

class CliProgress {
public:
    enum class Unit { Items, Bytes };
    CliProgress(const CliContext& ctx, qint64 total, Unit unit = Unit::Items);
    ~CliProgress();
    CliProgress(const CliProgress&) = delete;
    CliProgress& operator=(const CliProgress&) = delete;

    void advance(qint64 by = 1);
    // For work that reports nothing itself (a compaction, a new key): the size a file grows to.
    void follow(const QString& path);

private:
    void draw(qint64 done);

    const bool shown_;
    const qint64 total_;
    const Unit unit_;
    std::atomic<qint64> done_ = 0;
    QElapsedTimer clock_;
    std::atomic<qint64> lastDraw_ = 0;
    bool drawn_ = false;
    std::atomic<bool> following_ = false;
    std::thread follower_;
};
