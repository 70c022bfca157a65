#pragma once

#include "platform/core/Dialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

// Dialogs for tests: records every question and answers from queues filled in advance. With an
// empty queue a message box gets its last button (Cancel, No or OK) and a file dialog is
// cancelled; Unanswered counts those cases.
class ScriptedDialogs : public Dialogs {
public:
    struct Asked {
        enum class What { Message, OpenFiles, SaveFile } Type = What::Message;
        DialogKind Kind = DialogKind::Plain;
        std::string Text;
        DialogButtons Buttons = DialogButtons::Ok;
        FileDialogRequest Request;
    };

    void Answer(DialogResult result) { Messages.push_back(result); }
    void AnswerFiles(std::vector<std::string> files) { Files.push_back(std::move(files)); }
    void AnswerFile(std::string file) {
        Files.push_back(std::vector<std::string>{std::move(file)});
    }
    void CancelFile() { Files.push_back(std::nullopt); }

    DialogResult Message(DialogKind kind, const std::string& text, DialogButtons buttons) override;
    bool OpenFiles(const FileDialogRequest& request, std::vector<std::string>& files) override;
    bool SaveFile(const FileDialogRequest& request, std::string& file) override;

    std::vector<Asked> Log;
    int Unanswered = 0;
    std::deque<DialogResult> Messages;
    std::deque<std::optional<std::vector<std::string>>> Files;
};
