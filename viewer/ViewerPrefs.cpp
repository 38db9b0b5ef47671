/*
 * Checks stored zoom and effect values against what the viewer accepts, and turns anything unknown
 * into a default.
 */
#include "viewer/ViewerPrefs.h"

#include <QStringList>

bool IsPresetZoom(const QString& mode) {
    // Matching is on exact text, so "100%" or " 100" is not a preset.
    static const QStringList presets{"10", "20", "50", "100", "150", "200", "300", "500", "800", "1000"};
    return presets.contains(mode);
}

QString ZoomModeFromStored(const QString& stored) {
    if (stored == QLatin1String("FIT") || IsPresetZoom(stored)) return stored;
    return QStringLiteral("ACT");
}

QString ZoomModeToStore(const QString& mode) {
    return mode == QLatin1String("CST") ? QStringLiteral("ACT") : mode;
}

// With count 4, stored 3 stays 3, while 4 or -1 gives 0; a count of 0 also gives 0.
int EffectFromStored(int stored, int count) {
    return stored >= 0 && stored < count ? stored : 0;
}
