/*
 * Computes the next zoom for a click of the zoom tool, from a fixed list of stops below 100 % and
 * steps of 100 above that, and the keyboard step by a factor of 1.5.
 */
#include "pictureview/ZoomSteps.h"

#include "shell/UnitLib.h"

#include <array>
#include <cmath>

namespace {
constexpr std::array<double, 8> Stops{2, 5, 10, 25, 33, 50, 75, 100};
}

double ClickZoomIn(double zoom) {
    // From 100 on, the fraction is dropped before adding: 150.4 gives 250.
    if (zoom >= 100) return std::floor(zoom) + 100;
    for (double stop : Stops)
        if (stop > zoom) return stop;
    return 100;
}

double ClickZoomOut(double zoom) {
    // 250.5 rounds up to 251 and gives 151. Below 200 the list is used instead, so 150 falls to
    // 100.
    if (zoom >= 200) return std::ceil(zoom) - 100;
    for (auto it = Stops.rbegin(); it != Stops.rend(); ++it)
        if (*it < zoom) return *it;
    // At or below 2 no stop is lower, so the zoom stays as it is.
    return zoom;
}

int StepZoom(int zoomPct, bool in) {
    // 100 gives 150, and 7 gives 10 because 10.5 is cut.
    const int larger = int(std::trunc(zoomPct * 1.5));
    // 100 gives 66, because 66.67 is cut. 1 gives 0.
    const int smaller = int(std::trunc(zoomPct / 1.5));
    return IIF(in, larger, smaller);
}
