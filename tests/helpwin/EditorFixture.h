#pragma once

#include "tests/support/SettingsFolder.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <string>

class SfzInstrument;

// Records what the program hands to the desktop instead of opening it.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder();  // takes over http, https, ftp and file
    ~UrlRecorder(); // gives them back
    QStringList Opened;
public slots:
    void Open(const QUrl& url);
};

// The editor's windows on private settings and runtime folders, started and shown, with a
// current document that holds the regions read from an SFZ text.
class EditorFixture {
public:
    EditorFixture();
    ~EditorFixture();

    // Replaces the current document by one read from text and shows it (the view rebuilt).
    SfzInstrument& Open(const std::string& sfzText);
    // The grid column of an opcode; -1 when it has none.
    int ColumnOf(const std::string& opcode) const;

    UrlRecorder Urls;

private:
    SettingsFolder Config{SettingsFolder::SettingsAndRuntime};
};
