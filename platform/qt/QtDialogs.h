#pragma once

#include "platform/core/Dialogs.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class QFileDialog;
class QMessageBox;
class QWidget;

// The help, tools and keyboard windows stay on top of the main window; a box or dialog that
// waits for an answer must come above them, or they may cover its buttons.
void KeepAbove(QWidget& dialog);

// The program's message boxes and file dialogs on Qt: plain boxes under the application's
// title, "Confirm" and "Warning" boxes, and Qt's own (non-native) file dialogs.
class QtDialogs : public Dialogs {
public:
    QtDialogs(QWidget* parent, std::string applicationTitle);

    DialogResult Message(DialogKind kind, const std::string& text, DialogButtons buttons) override;
    bool OpenFiles(const FileDialogRequest& request, std::vector<std::string>& files) override;
    bool SaveFile(const FileDialogRequest& request, std::string& file) override;

    // "SFZ files (*.sfz)|*.sfz|All files|*" becomes Qt's "SFZ files (*.sfz);;All files (*)".
    static QStringList NameFilters(const std::string& filter);

    // The dialogs as shown, before they run; for tests.
    std::unique_ptr<QMessageBox> MakeMessageBox(DialogKind kind, const std::string& text,
                                                DialogButtons buttons) const;
    static DialogResult ResultOf(int button, DialogButtons buttons);
    static void Prepare(QFileDialog& dialog, const FileDialogRequest& request, bool save);

private:
    QPointer<QWidget> Parent;
    std::string Title;
};
