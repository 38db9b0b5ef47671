#pragma once
// The merged picture of a Photoshop document: the flattened copy the file keeps after its layers,
// which is all the library stores. Grey, duotone (read as its grey), RGB and CMYK at 8 or 16 bits per
// channel, raw or PackBits; both the common and the large document layout. Layers are skipped.

#include "codecs/SourcePicture.h"

// Samples per pixel and bits per sample are the header's channel count and depth.
SourcePicture ReadPsd(const QByteArray& bytes);
