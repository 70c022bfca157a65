/*
 * Starts and ends the program: RunZumar builds the application object, then the windows, runs the
 * message loop and takes the windows down again. The global window pointers are the shared state,
 * filled by CreateForms and cleared by DestroyForms. An exception in an event handler is caught in
 * notify, one thrown while the windows are created is caught in RunZumar, and both lead to the
 * same teardown.
 */
#include "app/Application.h"

#include "app/ChooseInstForm.h"
#include "app/ChooseNumberForm.h"
#include "app/CommentsForm.h"
#include "app/EasySf2Form.h"
#include "app/HelpForm.h"
#include "app/KeyboardForm.h"
#include "app/KeywordForm.h"
#include "app/MainForm.h"
#include "app/NameForm.h"
#include "app/SettingsForm.h"
#include "app/ToolsForm.h"
#include "app/UrlForm.h"
#include "model/SfzParamDef.h"
#include "platform/qt/KeyState.h"
#include "platform/qt/QtText.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMessageBox>
#include <exception>

namespace {

void ShowException(const char* what) {
    QMessageBox::critical(nullptr, QString::fromUtf8(ApplicationTitle), ToQt(what));
}

// Shows an exception that escapes an event handler, then ends the message loop.
class ZumarApplication : public QApplication {
public:
    using QApplication::QApplication;
    // Catching here keeps the exception from unwinding through Qt's event loop, which does not
    // support that.
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            ShowException(error.what());
        } catch (...) {
            ShowException("Unknown error");
        }
        // Inside this class the name means QCoreApplication::exit, which makes exec return; the C
        // function would end the process and skip DestroyForms.
        exit(0);
        return false;
    }
};

} // namespace

// Form1 must come first, since the other constructors take it as parent.
void CreateForms() {
    Form1 = new TForm1;
    Form2 = new TForm2(Form1);
    Form4 = new TForm4(Form1);
    HelpForm = new THelpForm(Form1);
    Form3 = new TForm3(Form1);
    Comments = new TComments(Form1);
    Form5 = new TForm5(Form1, Form1);
    Form6 = new TForm6(Form1);
    Tools = new TTools(Form1, Form1);
    Form7 = new TForm7(Form1);
    UrlForm = new TUrlForm(Form1);
    EasySf2Form = new TEasySf2Form(Form1);
}

namespace {
template <class Form> void Destroy(Form*& form) {
    delete form;
    form = nullptr;
}
} // namespace

// Form1 goes last: it would delete its children itself and leave their global pointers dangling.
void DestroyForms() {
    Destroy(EasySf2Form);
    Destroy(UrlForm);
    Destroy(Form7);
    Destroy(Tools);
    Destroy(Form6);
    Destroy(Form5);
    Destroy(Comments);
    Destroy(Form3);
    Destroy(HelpForm);
    Destroy(Form4);
    Destroy(Form2);
    Destroy(Form1);
}

int RunZumar(int& argc, char** argv) {
    ZumarApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Zumar"));
    KeyState::Install(application);
    try {
        CreateForms();
        // Closing the main window ends the program, whatever other windows are open.
        QObject::connect(Form1, &TForm1::Closed, &application, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        // Qt has taken its own options out of argv.
        std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        // Handed over before show, because start-up reads them; for argv {"zumar", "a.sfz"} the
        // list is {"a.sfz"}.
        Form1->SetArguments(std::move(arguments));
        // For the launch benchmark only: the program ends as soon as it has started and waits
        // for the user.
        if (qEnvironmentVariableIsSet("ZUMAR_QUIT_WHEN_IDLE"))
            QObject::connect(QAbstractEventDispatcher::instance(),
                             &QAbstractEventDispatcher::aboutToBlock, &application, [] {
                                 if (Form1->Started())
                                     QCoreApplication::quit();
                             });
        Form1->show();
        application.exec();
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException("Unknown error");
    }
    // Runs while application is still alive, because widgets must be deleted before the
    // QApplication. It also works after a failed start, as deleting a null pointer does nothing.
    DestroyForms();
    ClearOpcodeCatalogue(); // it lives until the program ends
    return 0;
}
