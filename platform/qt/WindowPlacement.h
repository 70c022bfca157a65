#pragma once

class QWidget;

// Keeps a window that is about to open inside the available area of its screen. A window larger
// than the area is made smaller (not below its minimum size) and then moved inside. A tool window
// that has no place of its own yet opens centred over its parent's window first. Plain windows,
// dialogs and tool windows only: menus and tooltips place themselves.
void PlaceInsideScreen(QWidget& window);
