#pragma once
// The tables of a library file and the making of a new, empty one.

#include "store/DbConnection.h"

#include <QString>

// The first password of a new library; the help file names it.
inline constexpr const char* FirstPassword = "123456";
// Name of the top category of a new library.
inline constexpr const char* TopCategoryName = "全部图片";

// Makes a new encrypted library at dbPath, keyed with the password of Global->ConnStr: the
// three tables, the top category (ID 1) and the eight settings rows. Refuses an existing file.
// Throws DbError.
void CreateLibrary(const QString& dbPath);
// Same, with an explicit connection string "Data Source=...;Database Password=...".
void CreateLibraryWith(const QString& connStr);

// Opens a library file with the key of Global->ConnStr (or `key`) and checks that it holds the
// three tables. Throws DbError for a missing, foreign or damaged file.
void OpenLibraryFile(DbConnection& conn, const QString& dbPath);
void OpenLibraryFile(DbConnection& conn, const QString& dbPath, const DbKey& key);

// The index that holds every column of the list query, and the one of titles. Libraries made
// before they existed get them at their next open by the program (a one-time scan of the table).
// Throws DbError.
inline constexpr const char* ListIndexName = "PicList";
inline constexpr const char* TitleIndexName = "PicTitle";
void EnsureListIndex(DbConnection& conn);
bool HasListIndex(DbConnection& conn);
// The index of rows by category; it holds their IDs in order.
inline constexpr const char* CategoryIndexName = "PicTID";
bool HasIndex(DbConnection& conn, const char* name);

// Global->ConnStr with "%s" replaced by dbPath.
QString LibraryConnStr(const QString& dbPath);
// The library file inside a folder: DIR/Pic.mdb.
QString LibraryFile(const QString& libraryDir);
