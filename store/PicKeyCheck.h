#pragma once
// One library, one picture key: a key that does not decipher the pictures already stored (a key
// text set in another preference file) must not add pictures no one can read back.

#include "store/DbConnection.h"

#include <QString>

// Whether picKey deciphers the thumbnails of the first few pictures held in the library to
// JPEG streams (any one will do: one may be damaged). True for a library without pictures.
bool PicKeyFitsLibrary(DbConnection& conn, const QString& picKey);
