/*
 * Lists every tool-bar picture the viewer can ask for and declares the lookup that turns one such
 * kind into a QIcon.
 */
#pragma once
// The viewer's own tool-bar icons, drawn like the main window's.

#include <QIcon>

enum class ViewerIcon {
    Full,
    Explore,
    Navigator,
    Select0,
    Select1,
    Select2,
    Select3,
    Select4,
    Select5,
    Previous,
    Next,
    Play,
    ZoomIn,
    ZoomOut,
    Zoom,
    PrintPreview,
    Ruler,
    Properties,
    PasteInto,
    RotateLeft,
    RotateRight,
    Rotate,
    FlipH,
    FlipV,
    Resize,
    Border,
    Reverse,
    Grey,
    BlackWhite,
    Colour,
    Effects,
    Crop,
    Text,
    Undo,
    Restore,
    Save
};

// As ViewerIcon is a scoped enum, a plain int will not convert into kind.
QIcon ViewerToolIcon(ViewerIcon kind);
