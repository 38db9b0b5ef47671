#pragma once
// The program's own icons, drawn at every size they are asked for: the thirteen toolbar buttons,
// the program icon and the category node.

#include <QIcon>
#include <QImage>

enum class ToolIcon {
    Add,
    Delete,
    Export,
    CopyMove,
    ToClipboard,
    Paste,
    Find,
    Sort,
    View,
    Settings,
    Compact,
    Help,
    About
};

QIcon ToolbarIcon(ToolIcon kind);
QIcon ProgramIcon();
// The program icon as one picture of side x side pixels (the desktop's icon theme sizes).
QImage ProgramIconImage(int side);
QIcon CategoryIcon();
