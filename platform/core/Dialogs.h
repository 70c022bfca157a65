#pragma once

#include <string>
#include <vector>

// The message boxes and file dialogs the program shows. The window supplies the Qt
// implementation; tests supply a scripted one that answers and records what was asked.
enum class DialogKind { Plain, Confirm, Warning }; // title: application title, "Confirm", "Warning"
enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel, YesNoYesToAll };
// Cancel is also the answer of a box closed without a button.
enum class DialogResult { Ok, Cancel, Yes, No, YesToAll };

struct FileDialogRequest {
    std::string Title;
    std::string Filter;     // "SFZ files (*.sfz)|*.sfz|All files (*)|*"
    std::string DefaultExt; // without the dot
    std::string InitialDir;
    std::string FileName;
    bool OverwritePrompt = false;
    bool Multiple = false;
    bool MustExist = true; // opening: only names of existing files are accepted
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual DialogResult Message(DialogKind kind, const std::string& text,
                                 DialogButtons buttons) = 0;
    // True when the user chose; files gets the chosen paths.
    virtual bool OpenFiles(const FileDialogRequest& request, std::vector<std::string>& files) = 0;
    virtual bool SaveFile(const FileDialogRequest& request, std::string& file) = 0;
};
