#include "shell/UnitGlobal.h"

#include "shell/UnitLib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TGlobal* Global = nullptr;

const char* const ExtMasks =
    "*.ico;*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.cur;*.png;"
    "*.wmf;*.emf;*.tga;*.targa;*.vda;*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm;*.wbmp;*.jp2;*.j2k;*.jpc;"
    "*.j2c;*.dcx;*.webp;*.heic;*.heif;*.avif;*.avi";

namespace {
// The enciphered database password and picture key text. A setting of the same name takes their
// place, so a key can move out of the program without a new build.
const QString StoredDbPassword = QStringLiteral("RqHuSlUGkzn24zrL");
const QString StoredPicKeyText = QStringLiteral("Z00KZMpIZz1zGno5");

QString StoredText(const PreferenceStore& store, const QString& name, const QString& builtIn) {
    return store.Contains(name) ? store.ReadString(name) : builtIn;
}
} // namespace

QString DefaultTitle(const QString& exePath) {
    QString name = QFileInfo(exePath).fileName();
    name = name.left(name.indexOf('.') < 0 ? name.size() : name.indexOf('.'));
    return name.left(1) + name.mid(1).toLower();
}

TGlobal::TGlobal(const QString& preferenceFile) {
    const QString program = QCoreApplication::applicationFilePath();
    RegKey = DefaultTitle(program);
    AppPath = QFileInfo(program).absolutePath() + "/";
    Reg = std::make_unique<PreferenceStore>(RegKey, preferenceFile);
    // The store engine reads exactly this form; "%s" becomes the database path when it opens.
    ConnStr = "Data Source=%s;Database Password=" +
              DecryptText(StoredText(*Reg, QStringLiteral("DbPassword"), StoredDbPassword));
    PicKey = DecryptText(StoredText(*Reg, QStringLiteral("PicKeyText"), StoredPicKeyText));
    ExtList = QString::fromLatin1(ExtMasks).remove('*').split(';');
}

TGlobal::~TGlobal() = default;

bool TGlobal::AcceptsExtension(const QString& path) const {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    return dot >= 0 && ExtList.contains(name.mid(dot), Qt::CaseInsensitive);
}
