/*
 * Each call first logs what was asked, then takes the front of its queue: Messages for message
 * boxes, Files for both file dialogs. Open and save questions thus share one order, and answers
 * must be queued in the order the dialogs will appear.
 */
#include "platform/core/ScriptedDialogs.h"

namespace {
DialogResult LastButton(DialogButtons buttons) {
    switch (buttons) {
    case DialogButtons::Ok:
        return DialogResult::Ok;
    case DialogButtons::YesNo:
        return DialogResult::No;
    case DialogButtons::OkCancel:
    case DialogButtons::YesNoCancel:
    case DialogButtons::YesNoYesToAll: // as if closed without a button
        break;
    }
    return DialogResult::Cancel;
}
} // namespace

DialogResult ScriptedDialogs::Message(DialogKind kind, const std::string& text,
                                      DialogButtons buttons) {
    Log.push_back({Asked::What::Message, kind, text, buttons, {}});
    if (Messages.empty()) {
        ++Unanswered;
        return LastButton(buttons);
    }
    DialogResult result = Messages.front();
    Messages.pop_front();
    return result;
}

bool ScriptedDialogs::OpenFiles(const FileDialogRequest& request, std::vector<std::string>& files) {
    Log.push_back(
        {Asked::What::OpenFiles, DialogKind::Plain, request.Title, DialogButtons::Ok, request});
    if (Files.empty()) {
        ++Unanswered;
        return false;
    }
    auto answer = std::move(Files.front());
    Files.pop_front();
    // A queued nullopt is a scripted cancel: it uses up its entry but does not count as
    // unanswered, and files keeps its old contents.
    if (!answer)
        return false;
    files = std::move(*answer);
    return true;
}

bool ScriptedDialogs::SaveFile(const FileDialogRequest& request, std::string& file) {
    Log.push_back(
        {Asked::What::SaveFile, DialogKind::Plain, request.Title, DialogButtons::Ok, request});
    if (Files.empty()) {
        ++Unanswered;
        return false;
    }
    auto answer = std::move(Files.front());
    Files.pop_front();
    // An empty list also cancels here, while OpenFiles would return true with no files.
    if (!answer || answer->empty())
        return false;
    file = answer->front();
    return true;
}
