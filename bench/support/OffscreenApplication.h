#pragma once

#include <QApplication>
#include <QByteArray>

#include <string>

// The benchmark's application on the offscreen platform, made at the first call. Left to the end
// of the process: destroyed among the static objects, it would outlive parts of Qt it still
// refers to.
inline QApplication& OffscreenApplication(const char* name) {
    static int argc = 1;
    static std::string program = name;
    static char* argv[] = {program.data(), nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* application = new QApplication(argc, argv);
    return *application;
}
