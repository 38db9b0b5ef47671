/*
 * Draws a progress line on standard error. The caller can advance it, or a thread can drive it by
 * polling a file's size. Both paths call draw, which the atomic lastDraw_ limits to one redraw per
 * 250 ms. The destructor stops and joins the thread before erasing the line, so nothing is drawn
 * after the erase.
 */
#include "cli/CliProgress.h"

#include "shell/RawFileNames.h"

#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {
constexpr qint64 DrawEveryMs = 250;

QString Amount(qint64 n, CliProgress::Unit unit) {
    if (unit == CliProgress::Unit::Items) return QString::number(n);
    return QString::number(double(n) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

QString Clock(qint64 seconds) {
    // Example: 125 seconds gives 2:05.
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

qint64 FileSize(const QString& path) {
    struct stat info {};
    // A file that cannot be stat'ed counts as size 0.
    return ::stat(EncodeFileName(path).constData(), &info) == 0 ? qint64(info.st_size) : 0;
}
} // namespace

CliProgress::CliProgress(const CliContext& ctx, qint64 total, Unit unit)
    : shown_(!ctx.quiet && isatty(STDERR_FILENO) && total > 0), total_(total), unit_(unit) {
    clock_.start();
}

CliProgress::~CliProgress() {
    following_ = false;
    if (follower_.joinable()) follower_.join();
    // Nothing may stay behind the command's own messages.
    if (drawn_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}

void CliProgress::advance(qint64 by) {
    draw(done_ += by);
}

void CliProgress::follow(const QString& path) {
    if (!shown_) return;
    following_ = true;
    follower_ = std::thread([this, path] {
        while (following_) {
            // The size is capped at total_, so the percent never passes 100. The file is polled at
            // half the draw interval.
            draw(qMin(FileSize(path), total_));
            std::this_thread::sleep_for(std::chrono::milliseconds(DrawEveryMs / 2));
        }
    });
}

void CliProgress::draw(qint64 done) {
    if (!shown_) return;
    const qint64 now = clock_.elapsed();
    if (now - lastDraw_ < DrawEveryMs) return;
    lastDraw_ = now;
    drawn_ = true;
    // Elapsed time counts as at least 1 ms, so the rate never divides by zero. Time left is shown
    // only when done is strictly between 0 and total, where the rate is positive.
    const double seconds = qMax<qint64>(now, 1) / 1000.0;
    const double rate = done / seconds;
    QString line =
        QStringLiteral("%1/%2  %3%  %4/s")
            .arg(Amount(done, unit_), Amount(total_, unit_))
            .arg(done * 100 / total_)
            .arg(unit_ == Unit::Items ? QString::number(rate, 'f', 1) : Amount(qint64(rate), unit_));
    if (done > 0 && done < total_)
        line += QStringLiteral("  %1 left").arg(Clock(qint64((total_ - done) / rate)));
    std::fputs(("\r" + line + "\033[K").toUtf8().constData(), stderr);
    std::fflush(stderr);
}
