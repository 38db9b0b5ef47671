#pragma once
// The snapshot the window takes as it closes, when the library changed since the newest one and
// that one is older than a day.

#include <QString>

// The preference that remembers where the window last put a snapshot, so that a start which
// finds the library damaged (and cannot read its settings) knows where to look.
inline const QString SnapshotFolderPreference = QStringLiteral("SnapshotFolder");

// "1" once the window has closed normally, "0" while it runs: a start after a crash checks every
// page of the library.
inline const QString ClosedCleanlyPreference = QStringLiteral("ClosedCleanly");
void MarkClosedCleanly(bool clean);

// Takes the snapshot of the open library (DM) when one is due, with a progress dialog for a large
// library; a failure is shown.
void TakeClosingSnapshot();
