#pragma once
// A fresh library in a temporary folder, keyed as the program keys it.

#include "shell/UnitGlobal.h"
#include "store/DbConnection.h"
#include "store/Schema.h"

#include <QTemporaryDir>

struct LibraryFixture {
    QTemporaryDir dir;
    DbConnection conn;

    LibraryFixture() {
        if (!Global) Global = new TGlobal(dir.filePath("prefs.ini"));
        CreateLibrary(path());
        OpenLibraryFile(conn, path());
    }
    QString path() const { return LibraryFile(dir.path()); }
};
