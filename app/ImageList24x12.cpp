/*
 * Paints six small pictures once, in the constructor, and afterwards only copies them to a canvas
 * by index. The helpers each start from a transparent image of the same size, so the pictures can
 * be drawn over a cell of any colour. Balls are painted with a gradient, while the triangles are
 * set pixel by pixel to stay sharp.
 */
#include "app/ImageList24x12.h"

#include <QPainter>
#include <QRadialGradient>
#include <initializer_list>
#include <utility>

namespace {

QImage Blank() {
    QImage image(ImageList24x12::Width, ImageList24x12::Height, QImage::Format_ARGB32);
    // A new QImage of a given size has undefined pixels, so it must be filled before anything is
    // painted on it.
    image.fill(Qt::transparent);
    return image;
}

// A shaded ball of 10 by 10 pixels in the middle, lit from the upper left.
QImage Ball(QColor light, QColor dark) {
    QImage image = Blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ball's centre is (12, 6), but the light sits at (10, 3.5). The lower right rim is about
    // 8.2 pixels from the light, beyond the radius of 7, and so gets the full dark colour.
    QRadialGradient shade(QPointF(10.0, 3.5), 7.0);
    shade.setColorAt(0.0, light);
    shade.setColorAt(1.0, dark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawEllipse(QRectF(7.0, 1.0, 10.0, 10.0));
    return image;
}

// Rows 9 to 11, columns 9 to 14: each row's pixels given as (first, last) pairs.
QImage Triangle(QColor colour, std::initializer_list<std::pair<int, int>> rows) {
    QImage image = Blank();
    int y = 9;
    for (auto [first, last] : rows) {
        // Both ends are included: {9, 14} sets six pixels, {10, 13} four and {11, 12} two, which
        // makes a triangle pointing down.
        for (int x = first; x <= last; ++x)
            image.setPixelColor(x, y, colour);
        ++y;
    }
    return image;
}

QImage Outline(QColor colour, std::initializer_list<std::pair<int, int>> rows) {
    QImage image = Blank();
    int y = 9;
    for (auto [left, right] : rows) {
        image.setPixelColor(left, y, colour);
        image.setPixelColor(right, y, colour);
        ++y;
    }
    return image;
}

} // namespace

ImageList24x12::ImageList24x12() {
    const QColor redBrown(0xA0, 0x40, 0x30);
    const QColor greyBrown(0x8C, 0x7C, 0x6C);
    const QColor outline(0x70, 0x50, 0x40);
    Images[0] = Ball(QColor(0xB8, 0xB8, 0xB8), QColor(0x40, 0x40, 0x40));
    Images[1] = Ball(QColor(0xFF, 0x90, 0x90), QColor(0xB0, 0x00, 0x00));
    Images[2] = Triangle(redBrown, {{9, 14}, {10, 13}, {11, 12}});
    Images[3] = Triangle(greyBrown, {{11, 12}, {10, 13}, {9, 14}});
    Images[4] = Outline(outline, {{9, 14}, {10, 13}, {11, 12}});
    Images[5] = Outline(outline, {{11, 12}, {10, 13}, {9, 14}});
}

void ImageList24x12::Draw(QPainter& canvas, int x, int y, int index) const {
    // An index out of range draws nothing here, whereas Image() throws for it.
    if (index < 0 || index >= static_cast<int>(Images.size()))
        return;
    canvas.drawImage(x, y, Images[index]);
}
