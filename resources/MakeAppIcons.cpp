// Writes the program icon in the icon theme's sizes: OUT/<side>x<side>/apps/morvane.png.

#include "browser/ToolbarIcons.h"

#include <QDir>
#include <QGuiApplication>

int main(int argc, char** argv) {
    // Exactly one argument, the output folder, is accepted; anything else exits with 2.
    if (argc != 2) return 2;
    // Set before the application object is made, so that no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(side);
        // The first folder or file that cannot be written stops the run with exit code 1.
        if (!out.mkpath(folder) || !ProgramIconImage(side).save(out.filePath(folder + "/morvane.png"))) return 1;
    }
    return 0;
}
