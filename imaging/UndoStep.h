#pragma once
// The editor's one undo step: the working copy as it was before the last change that takes a step.
// Pictures share their pixels until written, so taking a step costs no copy of its own.

#include <QImage>

#include <utility>

class UndoStep {
public:
    // Keeps `before`, replacing any older step.
    void Take(const QImage& before) { step_ = before; }
    bool HasStep() const { return !step_.isNull(); }
    // The kept picture, which is then gone (no redo); null when there was none.
    QImage Restore() { return std::exchange(step_, QImage()); }
    void Drop() { step_ = QImage(); }

private:
    QImage step_;
};
