#pragma once
// The editor's one undo step: the working copy as it was before the last change that takes a step.
// Pictures share their pixels until written, so taking a step costs no copy of its own.

#include "editing/ExactTurns.h"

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
    // The kept picture handed over for its memory, when a result of this size and format can be
    // written over it: the step is about to be replaced anyway. Otherwise null, and the step stays.
    QImage Spare(QSize size, QImage::Format format) {
        return CanWriteInto(step_, size, format) ? std::exchange(step_, QImage()) : QImage();
    }

private:
    QImage step_;
};
