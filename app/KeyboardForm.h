#pragma once

#include <QWidget>
#include <cstdint>

class QImage;
class QLabel;
class QScrollArea;

// The on-screen keyboard: all 128 MIDI keys side by side, played with the left mouse button
// through CurrentAudioThread. Stays on top of the main window. GUI thread only.
class TForm6 : public QWidget {
public:
    explicit TForm6(QWidget* parent = nullptr);
    ~TForm6() override;

    // The picture behind Image1: 128 key columns of 16 pixels, 96 pixels high, key 0 at the left.
    static constexpr int PictureKeyWidth = 16;
    static constexpr int PictureRows = 96;
    static QImage KeyboardPicture();

    QScrollArea* ScrollBox1 = nullptr;
    QLabel* Image1 = nullptr; // shows the picture stretched to its size

    std::int32_t PictureHeight = 0; // 24 * Zoom
    std::int32_t PictureWidth = 0;  // 512 * Zoom
    std::int32_t KeyWidth = 0;      // PictureWidth / 128
    std::int32_t Zoom = 0;          // 1..4
    std::uint8_t LayoutBusy = 0;    // set while the layout is applied
    // The key last started here or by the grid's F5-F8 keys, and its velocity (0: none held).
    std::int32_t HeldNote = 0;
    std::int32_t HeldVelocity = 0;

    void SetZoom(std::int32_t z);

    // Sizes the picture, fits the window's height to it and centres the keyboard in view.
    void FormShow();
    // Lets the zoom follow the client height by one step at most, then lays the window out.
    void FormResize();
    // X and Y are in Image1's pixels.
    void Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
    void Image1MouseMove(Qt::KeyboardModifiers shift, int X, int Y);
    void Image1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int KeyAt(int X) const;
    int VelocityAt(int Y) const;
    bool InPicture(int X, int Y) const;
    // Layout runs in progress: the layout's own resizes may nest one run, never more.
    int layoutRuns_ = 0;
};

extern TForm6* Form6;
