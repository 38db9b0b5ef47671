#pragma once
// The size fields of the resize dialog without the widgets: a side typed sets the other in
// proportion to the picture's own size, unless the fields are being filled (Updating) or the
// proportions are not kept.

#include <QString>

#include <functional>

// `side` × `otherOriginal` / `sideOriginal`, rounded to the nearest whole number, halves to the
// even neighbour; 0 when the original side is 0. The product is taken in 64 bits.
int ProportionalSide(int side, int sideOriginal, int otherOriginal);
// A field's text as a whole number; 0 when it is none.
int SideNumber(const QString& text);
// The result view's hint: "缩放 (" + the zoom with two decimals + "%)".
QString ZoomHint(double zoomPct);

class ResizeFields {
public:
    // Write a field; the widget's change signal comes back through WidthEdited / HeightEdited.
    std::function<void(int)> SetWidth, SetHeight;

    int OrigW = 0, OrigH = 0;
    bool Updating = false;
    bool KeepProportion = true;

    // Both fields set to the picture's size without the proportion arithmetic.
    void Fill();
    void WidthEdited(const QString& text);
    void HeightEdited(const QString& text);
};
