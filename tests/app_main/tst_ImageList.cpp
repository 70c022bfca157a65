/*
 * Draws the picture list off screen and checks single pixels: two balls at indexes 0 and 1, and
 * four sort triangles at 2 to 5. The balls are tested for place, symmetry and colour, the
 * triangles against small text pictures.
 */
#include "app/ImageList24x12.h"

#include <QtTest>

class tst_ImageList : public QObject {
    Q_OBJECT
private slots:
    void ballsAreCentredAndColoured();
    void trianglesSitInTheBottomRows_data();
    void trianglesSitInTheBottomRows();
};

namespace {
// Partly transparent edge pixels count as opaque, so smoothing widens a shape here.
bool Opaque(const QImage& image, int x, int y) {
    return image.pixelColor(x, y).alpha() > 0;
}
} // namespace

void tst_ImageList::ballsAreCentredAndColoured() {
    ImageList24x12 images;
    for (int index : {0, 1}) {
        const QImage& ball = images.Image(index);
        QCOMPARE(ball.size(), QSize(24, 12));
        QVERIFY(Opaque(ball, 12, 6));
        // Columns 5 and 18 mirror each other (5 + 18 = 23), so the ball is at most 12 pixels wide
        // in this row.
        QVERIFY(!Opaque(ball, 5, 6) && !Opaque(ball, 18, 6));
        QVERIFY(!Opaque(ball, 0, 0) && !Opaque(ball, 23, 11));
        // Symmetric about the middle of the picture.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                QCOMPARE(Opaque(ball, x, y), Opaque(ball, 23 - x, y));
    }
    QColor grey = images.Image(0).pixelColor(12, 7);
    QColor red = images.Image(1).pixelColor(12, 7);
    // Grey is tested by nearly equal channels and red by a clear lead, which leaves room for
    // shading.
    QVERIFY(qAbs(grey.red() - grey.blue()) < 10);
    QVERIFY(red.red() > red.green() + 80);
}

void tst_ImageList::trianglesSitInTheBottomRows_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("rows"); // rows 9, 10, 11; "#" opaque, columns 8 to 15
    QTest::newRow("primary ascending") << 2 << QStringList{".######.", "..####..", "...##..."};
    QTest::newRow("primary descending") << 3 << QStringList{"...##...", "..####..", ".######."};
    QTest::newRow("secondary ascending") << 4 << QStringList{".#....#.", "..#..#..", "...##..."};
    QTest::newRow("secondary descending") << 5 << QStringList{"...##...", "..#..#..", ".#....#."};
}

void tst_ImageList::trianglesSitInTheBottomRows() {
    QFETCH(int, index);
    QFETCH(QStringList, rows);
    ImageList24x12 images;
    const QImage& picture = images.Image(index);
    QStringList drawn;
    // Redraws the picture as text in the form of the data rows, so a failure shows both shapes.
    for (int y = 9; y < 12; ++y) {
        QString row;
        for (int x = 8; x < 16; ++x)
            row += Opaque(picture, x, y) ? '#' : '.';
        drawn << row;
    }
    QCOMPARE(drawn, rows);
    // The space above the triangle must stay empty.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 24; ++x)
            QVERIFY(!Opaque(picture, x, y));
}

QTEST_MAIN(tst_ImageList)
#include "tst_ImageList.moc"
