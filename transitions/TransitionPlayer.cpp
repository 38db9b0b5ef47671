/*
 * Plays one transition against the caller's clock. Start stores the pictures and settings, each
 * FrameAt turns elapsed time into progress and has the renderer draw into a reused frame, and
 * Finish, reached at the end or called directly, leaves the new picture as the frame.
 */
#include "transitions/TransitionPlayer.h"

#include <algorithm>

void TransitionPlayer::Start(const QImage& from, const QImage& to, int kind, int durationMs, quint32 seed) {
    from_ = from.convertToFormat(to.format()).scaled(to.size());
    to_ = to;
    kind_ = kind;
    duration_ = durationMs;
    seed_ = seed;
    progress_ = 0;
    // A run starts only with a kind above 0, a positive duration and a non-null new picture;
    // anything else ends at once through Finish.
    running_ = kind > 0 && durationMs > 0 && !to.isNull();
    if (!running_) Finish();
}

const QImage& TransitionPlayer::FrameAt(qint64 elapsedMs) {
    if (!running_) return frame_;
    // For example, 250 ms into a 1000 ms run gives 0.25.
    progress_ = std::clamp(double(elapsedMs) / duration_, 0.0, 1.0);
    if (progress_ >= 1) {
        Finish();
        return frame_;
    }
    if (frame_.size() != to_.size() || frame_.format() != to_.format())
        frame_ = QImage(to_.size(), to_.format());
    renderer_(kind_, from_, to_, progress_, seed_, frame_);
    return frame_;
}

void TransitionPlayer::Finish() {
    running_ = false;
    progress_ = 1;
    frame_ = to_;
    from_ = QImage();
}
