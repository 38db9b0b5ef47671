#pragma once
// The question at start when the library is damaged: repair it, put the newest sound snapshot in
// its place, or quit. Nothing is overwritten before the user has chosen.

#include <QDateTime>
#include <QString>

#include <functional>

enum class DamageChoice { Repair, Restore, Quit };

// `snapshotTaken` is invalid when no sound snapshot exists; restore is not offered then.
DamageChoice AskDamageChoice(const QDateTime& snapshotTaken);

// Tests put an answer here so that the question does not wait for a click; empty asks.
void SetDamageChoiceHook(std::function<DamageChoice(const QDateTime&)> hook);
