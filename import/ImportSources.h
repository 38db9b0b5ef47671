#pragma once
// The pieces of the import sources that need no window: which dropped names go to the importer,
// and the temporary file a pasted picture is imported from.

#include <QImage>
#include <QList>
#include <QStringList>
#include <QUrl>

// The local files among dropped URLs whose extension is accepted (letter case ignored), in order.
QStringList DroppedPictureFiles(const QList<QUrl>& urls);

// Writes the picture as BMP to a fresh name "~SM....bmp" in the temporary folder (never over an
// existing file). Returns the path, or an empty text with the reason in *error.
QString SavePastedPicture(const QImage& picture, QString* error = nullptr);
