/*
 * Queues answers on a ScriptedDialogs, asks questions through the dialog calls and then reads back
 * what was logged. Answers have to be queued before the question that uses them, and they are
 * handed out in that order. A question that finds no answer gets a default and raises Unanswered.
 */
#include "platform/core/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptedDialogs, AnswersInOrderAndRecordsTheQuestions) {
    ScriptedDialogs dialogs;
    dialogs.Answer(DialogResult::No);
    dialogs.AnswerFiles({"/a.wav", "/b.wav"});
    dialogs.AnswerFile("/new.sfz");

    // Asking through the base reference checks the calls as code sees them that knows only
    // Dialogs.
    Dialogs& asked = dialogs;
    EXPECT_EQ(asked.Message(DialogKind::Confirm, "Save changes?", DialogButtons::YesNoCancel),
              DialogResult::No);
    std::vector<std::string> files;
    FileDialogRequest open{"Add samples", "Wave files|*.wav", "wav", "/music", "", false, true};
    EXPECT_TRUE(asked.OpenFiles(open, files));
    EXPECT_EQ(files, (std::vector<std::string>{"/a.wav", "/b.wav"}));
    std::string file;
    EXPECT_TRUE(asked.SaveFile({"Save as", "", "sfz", "", "x.sfz", true, false}, file));
    EXPECT_EQ(file, "/new.sfz");

    // ASSERT stops here if entries are missing, since the indexes below would run past the end of
    // the log.
    ASSERT_EQ(dialogs.Log.size(), 3u);
    EXPECT_EQ(dialogs.Log[0].Kind, DialogKind::Confirm);
    EXPECT_EQ(dialogs.Log[0].Text, "Save changes?");
    EXPECT_EQ(dialogs.Log[0].Buttons, DialogButtons::YesNoCancel);
    EXPECT_EQ(dialogs.Log[1].Type, ScriptedDialogs::Asked::What::OpenFiles);
    EXPECT_TRUE(dialogs.Log[1].Request.Multiple);
    EXPECT_EQ(dialogs.Log[1].Request.InitialDir, "/music");
    EXPECT_EQ(dialogs.Log[2].Type, ScriptedDialogs::Asked::What::SaveFile);
    EXPECT_TRUE(dialogs.Log[2].Request.OverwritePrompt);
    EXPECT_EQ(dialogs.Unanswered, 0);
}

TEST(ScriptedDialogs, WithoutAnAnswerTheLastButtonIsTakenAndCounted) {
    struct Case {
        DialogButtons Buttons;
        DialogResult Expected;
    };
    const Case cases[] = {
        {DialogButtons::Ok, DialogResult::Ok},
        {DialogButtons::OkCancel, DialogResult::Cancel},
        {DialogButtons::YesNo, DialogResult::No},
        {DialogButtons::YesNoCancel, DialogResult::Cancel},
        {DialogButtons::YesNoYesToAll, DialogResult::Cancel},
    };
    ScriptedDialogs dialogs;
    for (const Case& c : cases)
        EXPECT_EQ(dialogs.Message(DialogKind::Plain, "?", c.Buttons), c.Expected);
    // The preset text shows that a refused question leaves the caller's variable alone.
    std::string file = "unchanged";
    EXPECT_FALSE(dialogs.SaveFile({}, file));
    EXPECT_EQ(file, "unchanged");
    dialogs.CancelFile();
    std::vector<std::string> files;
    EXPECT_FALSE(dialogs.OpenFiles({}, files));
    // Five messages and the SaveFile had no answer. The OpenFiles does not count, because
    // CancelFile had queued a refusal for it.
    EXPECT_EQ(dialogs.Unanswered, 6);
}

} // namespace
