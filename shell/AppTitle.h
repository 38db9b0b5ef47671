#pragma once
#include <QString>

// The application title: the main window's caption and every message box carry it. Preferences are
// keyed by the executable's name instead, so changing this moves no one's settings.
inline const QString AppTitle = QStringLiteral("Tessik 图片管理器");
