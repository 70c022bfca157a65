#pragma once

#include <QObject>

class QApplication;

// The state of the keys and mouse buttons at this moment, as the windows ask for it. Ctrl, Shift
// and the left button come from Qt; F1 has no such query, so an application event filter follows
// its presses and releases (key auto-repeat is ignored).
class KeyState : public QObject {
    Q_OBJECT
public:
    // Installs the one filter on the application; later calls do nothing.
    static void Install(QApplication& application);

    static bool CtrlDown();
    static bool ShiftDown();
    static bool LeftButtonDown();
    static bool F1Down(); // false until Install has run

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    bool F1 = false;
};
