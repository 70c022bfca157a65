/*
 * Answers which modifier keys, mouse button and F1 are down at the moment. Qt reports the
 * modifiers and buttons directly, while F1 is tracked by an event filter on the application, so
 * Install must run before F1Down can return true.
 */
#include "platform/qt/KeyState.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {
// Becomes null when the application deletes the filter it owns; F1Down then returns false.
QPointer<KeyState>& Filter() {
    static QPointer<KeyState> filter;
    return filter;
}
} // namespace

void KeyState::Install(QApplication& application) {
    if (Filter())
        return;
    auto* filter = new KeyState(&application);
    application.installEventFilter(filter);
    Filter() = filter;
}

// Queries the keyboard's present state, not the state as of the last event.
bool KeyState::CtrlDown() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool KeyState::ShiftDown() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool KeyState::LeftButtonDown() {
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

bool KeyState::F1Down() {
    return Filter() && Filter()->F1;
}

bool KeyState::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // A press that triggers a shortcut arrives only as its shortcut override.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat can send releases while the key is still held.
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat())
            F1 = event->type() != QEvent::KeyRelease;
        break;
    }
    case QEvent::ApplicationDeactivate:
        F1 = false; // the release may go to another program
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
