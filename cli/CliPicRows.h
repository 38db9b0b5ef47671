#pragma once
// Picture rows printed one way for every command that lists them (list, find).

#include "cli/CliCommand.h"
#include "store/PicTable.h"

#include <vector>

// Rows printed as they come: one tab-separated line each, or with --json one array written piece
// by piece, so that a million rows need not be held at once.
class PicRowPrinter {
public:
    explicit PicRowPrinter(CliContext& ctx);
    void Print(const PicRow& row);
    // Closes the JSON array.
    void Finish();

private:
    CliContext& ctx_;
    bool first_ = true;
};

void PrintPicRows(CliContext& ctx, const std::vector<PicRow>& rows);

// Opens the library and prints the rows of a category (1: all) that meet `filter`, sorted by a
// column, as they are read. Returns the command's exit code.
int PrintListing(CliContext& ctx, int category, const QString& sortColumn, const PicFilter& filter);
