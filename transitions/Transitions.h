#pragma once
// The transitions the viewer plays between two pictures: kind 0 is none, kinds 1 ... 163 are named
// effects (fades, wipes, slides, pushes, expands, shreds, bars, blinds, sweeps, speckles ...).

#include <QImage>
#include <QString>

inline constexpr int TransitionKindCount = 164;

// The name the effect list shows for a kind (0 "无" ... 163); empty outside 0 ... 163.
QString TransitionName(int kind);

// Draws one frame of transition `kind` at `progress` (0 = the old frame, 1 = the new frame) into
// `frame`. `from`, `to` and `frame` are expected to have the same size and format
// (Format_ARGB32_Premultiplied or Format_RGB32); anything else is brought to the new frame's size and
// format first (slower), and `frame` is reallocated when it does not match. Kinds with randomness use
// `seed`, so a run can be repeated. Kind 0, and any kind outside the list, gives the new frame.
void RenderTransition(int kind, const QImage& from, const QImage& to, double progress, quint32 seed,
                      QImage& frame);
