#pragma once
// PaintBrush pictures read row by row straight into the picture: two-colour, 16 colours in one or
// four planes, 256 colours with the table at the end, and 24-bit in three planes (32 with a fourth),
// run-length coded or plain. A general image library would hold 16-bit samples of every pixel first.
// A file cut short or damaged is refused, never drawn in part.

#include "codecs/SourcePicture.h"

#include <optional>

// Nothing for the rare kinds this reader leaves to another (four-colour CGA, 256 colours without
// their table, other plane layouts); otherwise the picture or why it could not be read. Samples and
// bits are left to the caller, who reads them from the header.
std::optional<SourcePicture> ReadPcx(const QByteArray& bytes);
