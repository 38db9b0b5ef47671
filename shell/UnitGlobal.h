#pragma once
// The one global state object: preference store, keys and the settings texts.

#include "platform/PreferenceStore.h"

#include <QString>
#include <QStringList>

#include <memory>

// The accepted picture file masks.
extern const char* const ExtMasks;

// The framework's default title of an executable: file name cut at its first ".", first character
// unchanged, the rest lower case ("RodedUro.bin" -> "Rodeduro").
QString DefaultTitle(const QString& exePath);

class TGlobal {
public:
    // preferenceFile overrides the preference file (tests); by default it is named after RegKey.
    explicit TGlobal(const QString& preferenceFile = QString());
    ~TGlobal();
    TGlobal(const TGlobal&) = delete;
    TGlobal& operator=(const TGlobal&) = delete;

    QString RegKey;  // the default title; the preference file is RegKey + ".ini"
    QString AppPath; // folder of the executable, with a trailing "/"
    std::unique_ptr<PreferenceStore> Reg;
    QString PicKey;
    QString ConnStr; // "Data Source=%s;Database Password=..."
    // Settings texts as stored; a switch is on only when its text is "1".
    QString AutoSec;
    QString WatchDir;
    QString UserWatch;
    QString Password;
    QString UsePass;
    QString UseWH;
    QString MaxW;
    QString MaxH;
    QStringList ExtList; // ".ico", ".tif", ... with the leading dot

    // Whether the path's extension is in ExtList, ignoring letter case.
    bool AcceptsExtension(const QString& path) const;
};

extern TGlobal* Global;
