#pragma once

#include <QImage>
#include <array>

class QPainter;

// The region grid's six pictures, 24 by 12 pixels on a transparent background, drawn in code:
// 0 grey ball (unselected region), 1 red ball (selected region), 2 and 3 solid down and up
// triangles (primary sort column ascending, descending), 4 and 5 outlined ones (secondary).
class ImageList24x12 {
public:
    static constexpr int Width = 24;
    static constexpr int Height = 12;

    ImageList24x12();
    const QImage& Image(int index) const { return Images.at(index); }
    void Draw(QPainter& canvas, int x, int y, int index) const;

private:
    std::array<QImage, 6> Images;
};
