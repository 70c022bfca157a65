/*
 * Shrinks and moves a window until its frame lies in the available area of its screen. The order
 * matters: centring a tool window can change which screen it is on, and the position is worked out
 * from the frame left by the resize.
 */
#include "platform/qt/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// The screen the window is on, else its parent's, else the primary one.
QScreen* ScreenOf(const QWidget& window) {
    if (QScreen* screen = QGuiApplication::screenAt(window.frameGeometry().center()))
        return screen;
    if (const QWidget* parent = window.parentWidget())
        return parent->window()->screen();
    return window.screen();
}

} // namespace

void PlaceInsideScreen(QWidget& window) {
    const Qt::WindowType type = window.windowType();
    if (!window.isWindow() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool))
        return;
    if (type == Qt::Tool && !window.testAttribute(Qt::WA_Moved) && window.parentWidget()) {
        const QRect over = window.parentWidget()->window()->frameGeometry();
        QRect frame = window.frameGeometry();
        frame.moveCenter(over.center());
        window.move(frame.topLeft());
    }
    QScreen* screen = ScreenOf(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The area must hold the frame, but resize() takes the size without it: an area 1000 high and
    // 30 of frame leave 970.
    const QSize frameExtra = window.frameGeometry().size() - window.size();
    const QSize fits = (area.size() - frameExtra).expandedTo(window.minimumSize());
    if (window.width() > fits.width() || window.height() > fits.height())
        window.resize(window.size().boundedTo(fits));
    const QRect frame = window.frameGeometry();
    // QRect::right() is the last column, hence + 1: an area 0..1919 and a 400 wide frame give x at
    // most 1520. A frame too wide keeps its left edge inside, as the outer max wins.
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top())
        window.move(x, y);
}
