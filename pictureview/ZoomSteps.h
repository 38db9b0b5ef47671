#pragma once
// The zoom a click of the zoom tool moves to, and the viewer's own steps by half again.

// Left click: below 100 % the next of 2, 5, 10, 25, 33, 50, 75, 100; from 100 % on 100 more.
double ClickZoomIn(double zoom);
// Right click: from 200 % on 100 less; below that the next lower of 100, 75, 50, 33, 25, 10, 5, 2.
// Nothing is lower than 2.
double ClickZoomOut(double zoom);
// The zoom buttons and arrow keys: half again, or two thirds, cut to whole percent.
int StepZoom(int zoomPct, bool in);
