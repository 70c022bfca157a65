/*
 * Builds modal Qt message boxes and file dialogs from the program's own request types, runs them
 * and turns the outcome back into those types. Message goes through MakeMessageBox, exec and
 * ResultOf, which needs the same button set the box was made with. OpenFiles and SaveFile both
 * have Prepare set up a fresh QFileDialog, and write to the caller's output only once the user has
 * accepted.
 */
#include "platform/qt/QtDialogs.h"

#include "platform/qt/QtText.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::StandardButtons ButtonsOf(DialogButtons buttons) {
    switch (buttons) {
    case DialogButtons::Ok:
        return QMessageBox::Ok;
    case DialogButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case DialogButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case DialogButtons::YesNoYesToAll:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll;
    case DialogButtons::YesNoCancel:
        break;
    }
    return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
}

} // namespace

// Call this before the dialog is shown: Qt hides a visible widget when its window flags change.
void KeepAbove(QWidget& dialog) {
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
}

DialogResult QtDialogs::ResultOf(int button, DialogButtons buttons) {
    switch (button) {
    case QMessageBox::Ok:
        return DialogResult::Ok;
    case QMessageBox::Yes:
        return DialogResult::Yes;
    case QMessageBox::No:
        return DialogResult::No;
    case QMessageBox::Cancel:
        return DialogResult::Cancel;
    case QMessageBox::YesToAll:
        return DialogResult::YesToAll;
    default: // closed without a button
        break;
    }
    // The button set decides what closing means: Ok for a lone Ok box, No for YesNo, Cancel for
    // the rest. YesNoYesToAll is among the rest, so its callers can get Cancel although the box
    // has no such button.
    switch (buttons) {
    case DialogButtons::Ok:
        return DialogResult::Ok;
    case DialogButtons::YesNo:
        return DialogResult::No;
    default:
        return DialogResult::Cancel;
    }
}

void QtDialogs::Prepare(QFileDialog& dialog, const FileDialogRequest& request, bool save) {
    // Set first, because Qt wants the options in place before other properties of the dialog
    // change.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    KeepAbove(dialog);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.OverwritePrompt);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Multiple outranks MustExist: with Multiple set, only existing files can be chosen even
        // when MustExist is false.
        dialog.setFileMode(request.Multiple    ? QFileDialog::ExistingFiles
                           : request.MustExist ? QFileDialog::ExistingFile
                                               : QFileDialog::AnyFile);
    }
    dialog.setWindowTitle(ToQt(request.Title));
    QStringList filters = QtDialogs::NameFilters(request.Filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!request.DefaultExt.empty())
        dialog.setDefaultSuffix(ToQt(request.DefaultExt));
    if (!request.InitialDir.empty())
        dialog.setDirectory(ToQt(request.InitialDir));
    // Comes after setDirectory, so that a bare file name is taken within InitialDir.
    if (!request.FileName.empty())
        dialog.selectFile(ToQt(request.FileName));
}

QtDialogs::QtDialogs(QWidget* parent, std::string applicationTitle)
    : Parent(parent), Title(std::move(applicationTitle)) {}

QStringList QtDialogs::NameFilters(const std::string& filter) {
    QStringList parts = ToQt(filter).split(u'|');
    QStringList filters;
    // Parts are taken in pairs of name and patterns; a last part without a partner is dropped. An
    // empty filter splits into one empty part, so the list stays empty and Prepare leaves the
    // dialog's own filter alone.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        // Qt separates patterns with blanks: "Audio|*.wav;*.aif" gives "Audio (*.wav *.aif)".
        QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        // Qt reads the patterns from the last parentheses of the name.
        if (!name.endsWith(u'(' + patterns + u')'))
            name += QStringLiteral(" (") + patterns + QLatin1Char(')');
        filters << name;
    }
    return filters;
}

std::unique_ptr<QMessageBox> QtDialogs::MakeMessageBox(DialogKind kind, const std::string& text,
                                                       DialogButtons buttons) const {
    // Parent is a QPointer, so once that widget is destroyed the box is simply made without a
    // parent.
    auto made = std::make_unique<QMessageBox>(Parent);
    QMessageBox& box = *made;
    KeepAbove(box);
    switch (kind) {
    case DialogKind::Plain:
        box.setWindowTitle(ToQt(Title));
        box.setIcon(QMessageBox::NoIcon);
        break;
    case DialogKind::Confirm:
        box.setWindowTitle(QStringLiteral("Confirm"));
        box.setIcon(QMessageBox::Question);
        break;
    case DialogKind::Warning:
        box.setWindowTitle(QStringLiteral("Warning"));
        box.setIcon(QMessageBox::Warning);
        break;
    }
    box.setText(ToQt(text));
    // Without this Qt guesses the format, and text that looks like markup would be rendered as
    // rich text.
    box.setTextFormat(Qt::PlainText);
    box.setStandardButtons(ButtonsOf(buttons));
    // The default button must already be in the box, so this follows setStandardButtons. Return
    // then answers Yes or Ok.
    if (buttons == DialogButtons::YesNo || buttons == DialogButtons::YesNoCancel ||
        buttons == DialogButtons::YesNoYesToAll)
        box.setDefaultButton(QMessageBox::Yes);
    else
        box.setDefaultButton(QMessageBox::Ok);
    return made;
}

DialogResult QtDialogs::Message(DialogKind kind, const std::string& text, DialogButtons buttons) {
    auto box = MakeMessageBox(kind, text, buttons);
    return ResultOf(box->exec(), buttons);
}

bool QtDialogs::OpenFiles(const FileDialogRequest& request, std::vector<std::string>& files) {
    QFileDialog dialog(Parent);
    Prepare(dialog, request, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Earlier contents are replaced, not added to; a cancelled dialog leaves them as they were.
    files.clear();
    for (const QString& name : dialog.selectedFiles())
        files.push_back(FromQt(name));
    return !files.empty();
}

bool QtDialogs::SaveFile(const FileDialogRequest& request, std::string& file) {
    QFileDialog dialog(Parent);
    Prepare(dialog, request, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    file = FromQt(dialog.selectedFiles().front());
    return true;
}
