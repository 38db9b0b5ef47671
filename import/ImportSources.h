#pragma once
// The pieces of the import sources that need no window: which dropped names go to the importer,
// and the temporary file a pasted picture is imported from.

#include <QImage>
#include <QStringList>

// The dropped names whose extension is accepted (letter case ignored), in order.
QStringList DroppedPictureFiles(const QStringList& names);

// The pictures of names given to open (the command line, a later start): files as dropped ones,
// folders by their pictures as the watched folder's are taken, in the order given.
QStringList GivenPictureFiles(const QStringList& names);

// The open dialog's filters, in order, each "display text (masks)" with the masks separated by
// blanks as Qt reads them. The display texts carry their own mask lists, so the dialog is to hide
// the trailing masks (QFileDialog::HideNameFilterDetails).
const QStringList& OpenPictureFilters();

// Writes the picture as BMP to a fresh name "~SM....bmp" in the temporary folder (never over an
// existing file). Returns the path, or an empty text with the reason in *error.
QString SavePastedPicture(const QImage& picture, QString* error = nullptr);
