#pragma once
// Picture rows printed one way for every command that lists them (list, find).

#include "cli/CliCommand.h"
#include "store/PicTable.h"

#include <vector>

// One tab-separated line per row, or a JSON array of rows with --json.
void PrintPicRows(CliContext& ctx, const std::vector<PicRow>& rows);

// Opens the library and prints the rows of a category (1: all) that meet `filter`, sorted by a
// column. Returns the command's exit code.
int PrintListing(CliContext& ctx, int category, const QString& sortColumn, const PicFilter& filter);
