#pragma once
// Plays a transition from the frame shown before to the new one: the frame for a moment of the
// run is drawn by the renderer of the chosen kind. The clock is the caller's, so the view can ask
// for frames at the screen's rate without ever waiting, and a key can end the run at once.

#include <QImage>

#include <functional>

class TransitionPlayer {
public:
    // Draws kind `kind` at `progress` (0 the old frame, 1 the new one) into `frame`.
    using Renderer = std::function<void(int kind, const QImage& from, const QImage& to, double progress,
                                        quint32 seed, QImage& frame)>;
    explicit TransitionPlayer(Renderer renderer) : renderer_(std::move(renderer)) {}

    // Kind 0 or a duration of 0 shows the new frame at once (no run).
    void Start(const QImage& from, const QImage& to, int kind, int durationMs, quint32 seed);
    bool Running() const { return running_; }
    // The frame `elapsedMs` into the run; the run is over once it reaches the duration.
    const QImage& FrameAt(qint64 elapsedMs);
    void Finish();
    double Progress() const { return progress_; }

private:
    Renderer renderer_;
    QImage from_, to_, frame_;
    int kind_ = 0;
    int duration_ = 0;
    quint32 seed_ = 0;
    double progress_ = 1;
    bool running_ = false;
};
