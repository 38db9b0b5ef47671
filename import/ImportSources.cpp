/*
 * Decides which names go to the importer, and builds the open dialog's filters and the temporary
 * file for a pasted picture. Dropped names are kept when Global accepts their extension. Given
 * names are expanded, folders through FolderPictureFiles, so a folder given to open yields the
 * same files the watched folder takes. The filter list is built once from display texts, each
 * given masks that match either letter case. A pasted picture is written to a freshly created
 * private file, which is removed again when writing fails.
 */
#include "import/ImportSources.h"

#include "import/WatchFolder.h"
#include "shell/FailureText.h"
#include "shell/FileWrite.h"
#include "shell/RawFileNames.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"

#include <QFile>
#include <QImageWriter>

// Order is kept, and so are duplicates: a name given twice is accepted twice.
QStringList DroppedPictureFiles(const QStringList& names) {
    QStringList accepted;
    for (const QString& name : names) {
        if (Global->AcceptsExtension(name)) accepted << name;
    }
    return accepted;
}

QStringList GivenPictureFiles(const QStringList& names) {
    QStringList accepted;
    for (const QString& name : names) {
        // A name that is not a folder goes through the same extension test as a dropped name. A
        // folder adds its picture files in FolderPictureFiles' order, and the folder's own name is
        // not tested.
        if (!IsFolder(name)) {
            accepted += DroppedPictureFiles({name});
            continue;
        }
        for (const FolderFile& entry : FolderPictureFiles(name))
            accepted << entry.path;
    }
    return accepted;
}

namespace {
const char* const OpenFilterTexts[] = {
    "一般图像文件 (*.tif;*.gif;*.jpg;*.pcx;*.bmp;*.ico;*.cur;*.png;*.dcm;*.wmf;*.emf;*.tga;*.pxm;*.wbmp;"
    "*.jp2;*.j2k;*.dcx;*.crw;*.psd;*.webp;*.heic;*.heif;*.avif;*.iev;*.lyr;*.all;*.avi;*.mpg;*.wmv)",
    "所有文件 (*.*)",
    "TIFF Bitmap (*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.xif)",
    "CompuServe Bitmap (*.gif)",
    "JPEG Bitmap (*.jpg;*.jpeg;*.jpe;*.jif)",
    "PaintBrush (*.pcx)",
    "Windows Bitmap (*.bmp;*.dib;*.rle)",
    "Windows Icon (*.ico)",
    "Windows Cursor (*.cur)",
    "Portable Network Graphics (*.png)",
    "DICOM Bitmap (*.dcm;*.dic;*.dicom)",
    "Windows Metafile (*.wmf)",
    "Enhanced Windows Metafile (*.emf)",
    "Targa Bitmap (*.tga;*.targa;*.vda;*.icb;*.vst;*.pix)",
    "Portable Pixmap, GrayMap, BitMap (*.pxm;*.ppm;*.pgm;*.pbm)",
    "Wireless Bitmap (*.wbmp)",
    "JPEG2000 (*.jp2)",
    "JPEG2000 Code Stream (*.j2k;*.jpc;*.j2c)",
    "Multipage PCX (*.dcx)",
    "Camera RAW (*.crw;*.cr2;*.nef;*.raw;*.pef;*.raf;*.x3f;*.bay;*.orf;*.srf;*.mrw;*.dcr;*.sr2)",
    "Photoshop PSD (*.psd)",
    "WebP (*.webp)",
    "HEIF Image (*.heic;*.heif)",
    "AVIF Image (*.avif)",
    "Vectorial objects (*.iev)",
    "Layers (*.lyr)",
    "Layers and objects (*.all)",
    "Windows视频 (*.avi)",
    "Mpeg (*.mpeg;*.mpg)",
    "Windows Media Video (*.wmv)",
};

// Qt matches masks with letter case on Linux: each letter becomes a set of both cases
// ("*.[jJ][pP][gG]"), so "Photo.Jpg" shows as the dropped-file filter would take it. "*.*" means
// every file.
QString QtMasks(const QString& text) {
    // The masks are the text after the last '(' with the closing ')' cut off: "Windows Bitmap
    // (*.bmp;*.dib;*.rle)" gives "*.bmp", "*.dib" and "*.rle", which become "*.[bB][mM][pP]
    // *.[dD][iI][bB] *.[rR][lL][eE]".
    const qsizetype open = text.lastIndexOf(QLatin1Char('('));
    const QStringList masks = text.mid(open + 1).chopped(1).split(QLatin1Char(';'));
    QStringList out;
    for (const QString& mask : masks) {
        // A single "*.*" makes the whole filter match everything, and the other masks of that text
        // are dropped.
        if (mask == QLatin1String("*.*")) return QStringLiteral("*");
        QString anyCase;
        for (const QChar c : mask)
            anyCase += c.isLetter() ? QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper()) : QString(c);
        out << anyCase;
    }
    return out.join(QLatin1Char(' '));
}
} // namespace

const QStringList& OpenPictureFilters() {
    // Built on first use and kept for the program's life. Initialisation of a function-local
    // static is thread-safe in C++11.
    static const QStringList filters = [] {
        QStringList list;
        for (const char* text : OpenFilterTexts) {
            const QString display = QString::fromUtf8(text);
            // The display text is kept whole, so an entry reads "PaintBrush (*.pcx)
            // (*.[pP][cC][xX])". The dialog is meant to hide the second list.
            list << display + QStringLiteral(" (") + QtMasks(display) + QLatin1Char(')');
        }
        return list;
    }();
    return filters;
}

QString SavePastedPicture(const QImage& picture, QString* error) {
    const QString path = GetTempFile() + QStringLiteral(".bmp");
    QFile file(path);
    QString why;
    // A null image fails before any file is created, so there is nothing to remove.
    if (picture.isNull()) {
        why = QStringLiteral("no picture");
    } else if (!CreatePrivateFile(path)) {
        // The clipboard's picture is the user's alone, like the library it goes into.
        why = LastWriteFailureText(path);
    } else if (!file.open(QIODevice::WriteOnly)) {
        why = LastWriteFailureText(path);
        // The file that CreatePrivateFile made is removed when it cannot be opened, so no empty
        // file is left behind.
        file.remove();
    } else {
        QImageWriter writer(&file, "bmp");
        // Success needs both the encode and the flush to reach the file. On either failure the
        // partial file is removed.
        if (writer.write(picture) && file.flush()) return path;
        why = LastWriteFailureText(path);
        file.remove();
    }
    // error may be null. The reason is then dropped, and only the empty path signals the failure.
    if (error) *error = why;
    return QString();
}
