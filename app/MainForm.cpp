/*
 * Builds the editor's main window and carries it from start-up to close. The constructor creates
 * toolbar, pages, menus and popups and reads the stored settings; the first show queues FormShow,
 * which makes a new document, applies those settings, fills the device lists, starts the audio and
 * opens a file named on the command line. Closing goes through closeEvent and FormClose, which
 * stops the audio and stores the settings. Busy holds back the resize handler while the window is
 * being built or closed, and an application-wide event filter decides who gets shortcut keys and
 * hints.
 */
#include "app/MainForm.h"

#include "app/HelpForm.h"
#include "app/KeyboardForm.h"
#include "app/SettingsForm.h"
#include "app/ToolsForm.h"
#include "app/core/PathText.h"
#include "app/core/RegSettings.h"
#include "app/core/SettingsTable.h"
#include "app/core/TemplatesFile.h"
#include "audition/AudioThread.h"
#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "platform/audio/MidiIn.h"
#include "platform/audio/WaveOut.h"
#include "platform/qt/ColumnMenu.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtText.h"
#include "platform/qt/RowTextModel.h"
#include "platform/qt/WindowPlacement.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <filesystem>

// The short title heads message boxes, here and in the application object; the long one is the
// main window's caption.
const char* const ApplicationTitle = "Zumar - sfz format editor";
const char* const MainTitle = "Zumar - sfz format editor    beta 0.9";

// Set by CreateForms; the destructor clears it when it still points to the window being destroyed.
TForm1* Form1 = nullptr;

namespace {

// The folder of the running program, with its trailing "/".
std::string ProgramFolderOf() {
    std::error_code error;
    // On Linux this link names the running executable, wherever it was started from; if it cannot
    // be read, Qt's application folder is used. /opt/zumar/bin/zumar gives /opt/zumar/bin/, and
    // /zumar gives / without a second slash.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::string folder =
        error ? FromQt(QCoreApplication::applicationDirPath()) : self.parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The owner deletes the action; the caller still has to add it to a menu or widget before it can
// be seen or its shortcut can work.
QAction* MakeAction(QObject* owner, const char* caption, const QKeySequence& shortcut = {}) {
    auto* action = new QAction(QString::fromUtf8(caption), owner);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// "New|Create a new document": the short part is the tooltip, the long part the status tip.
QToolButton* MakeButton(QToolBar* bar, const char* hint, QStyle::StandardPixmap icon,
                        const char* text) {
    auto* button = new QToolButton(bar);
    QString both = QString::fromUtf8(hint);
    // A hint without a bar, such as "Keyboard", has one section, which is both the first and the
    // last, so tooltip and status tip are the same.
    button->setToolTip(both.section(u'|', 0, 0));
    button->setStatusTip(both.section(u'|', -1));
    // SP_CustomBase serves as the mark for "no icon"; the text argument is ignored for a button
    // that has one.
    if (icon != QStyle::SP_CustomBase)
        button->setIcon(bar->style()->standardIcon(icon));
    else
        button->setText(QString::fromUtf8(text));
    bar->addWidget(button);
    return button;
}

QToolButton* MakeSpacer(QToolBar* bar) {
    auto* spacer = new QToolButton(bar);
    // A disabled flat button 8 pixels wide serves as the gap: it takes no clicks.
    spacer->setEnabled(false);
    spacer->setAutoRaise(true);
    spacer->setFixedWidth(8);
    bar->addWidget(spacer);
    return spacer;
}

// The clipboard and delete keys that a focused text box keeps from the window's actions.
bool IsTextBoxKey(const QKeySequence& pressed) {
    // Whole combinations are compared, so Ctrl+Shift+C is not one of them. Ctrl+A is not in the
    // list either, so TakeShortcutKey does not claim it for a text box.
    static const QKeySequence keys[] = {QKeySequence(Qt::CTRL | Qt::Key_C),
                                        QKeySequence(Qt::CTRL | Qt::Key_V),
                                        QKeySequence(Qt::CTRL | Qt::Key_X),
                                        QKeySequence(Qt::CTRL | Qt::Key_Insert),
                                        QKeySequence(Qt::SHIFT | Qt::Key_Insert),
                                        QKeySequence(Qt::SHIFT | Qt::Key_Delete),
                                        QKeySequence(Qt::Key_Delete)};
    for (const QKeySequence& key : keys)
        if (pressed == key)
            return true;
    return false;
}

bool IsTextBox(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget);
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    OwnDialogs = std::make_unique<QtDialogs>(this, ApplicationTitle);
    Ask = OwnDialogs.get();
    resize(900, 620);

    ProgramFolder = ProgramFolderOf();
    TemplatesFolder = UserTemplatesFolder();
    MoveTemplatesFile();
    CurrentAudioThread = nullptr;
    RestartingAudio = false;
    // While this is set FormResize returns at once; RegionView, which it uses, does not exist
    // until CreatePages has run.
    Busy = true;
    ConfirmReload = true;
    Document.reset();
    TemplatesDocument = std::make_unique<SfzInstrument>();
    GroupMarker = ValueCell{99, 0, 0};
    EditorHost = nullptr;
    // The window is the context object of the connection, so Qt drops it when the window is
    // destroyed. FormActivate runs when the whole program becomes active, not when the focus moves
    // between its windows.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    FormActivate();
            });
    DocumentFileData = {};
    // The catalogue is global and built once; BuildOpcodesMenu walks it below, so it must exist by
    // then.
    if (!OpcodeCatalogue)
        BuildOpcodeCatalogue();

    // The order matters. CreatePopups puts the Cut, Copy, Paste and Delete actions of CreateMenus
    // into the grid's popup and needs the grid from CreatePages; HideInputControls needs the
    // controls of that page, and BuildOpcodesMenu adds to the menu that CreateMenus made.
    CreateToolBar();
    CreatePages();
    CreateMenus();
    CreatePopups();
    HideInputControls();
    BuildOpcodesMenu();
    ConnectAuditionControls();
    LastMouseRow = LastMouseCol = HelpColumn = -1;

    FileTimer = new QTimer(this);
    FileTimer->setInterval(5000);
    connect(FileTimer, &QTimer::timeout, this, &TForm1::FileTimerTimer);
    FileTimer->start();
    // Ten ticks a second once it runs; unlike the file timer it is set up here but not started.
    MidiTimer = new QTimer(this);
    MidiTimer->setInterval(100);
    connect(MidiTimer, &QTimer::timeout, this, &TForm1::MidiTimerTimer);

    OpenDialog1 = {"Import", "SoundFont|*.sf2|All Files|*.*", "", "", "", false, false};
    // A typed name of a missing file is accepted here; opening it then says it cannot be read.
    OpenSfz = {"Open file", "SFZ|*.sfz|All files|*.*", "", "", "", false, false, false};
    SaveDialog1 = {"Save file", "Sfz|*.sfz|All files|*.*", "sfz", "", "", true, false};
    OpenSample = {"Add samples", "Sample file|*.wav;*.ogg|All files|*.*", "", "", "", false, true};

    // An application filter sees the events of objects in other windows too, so eventFilter has to
    // check whose event it gets. The destructor takes it out again.
    qApp->installEventFilter(this); // hints follow View > Hints; windows open on the screen
    Busy = false;
    CurrentCol = CurrentRow = -1;
    TemplatesFileData = {};
    // Read into Settings here but applied in ApplySettings, called from FormShow, when the other
    // windows exist as well.
    RegSettings(RegSettings::CurrentUserRoot(), ZumarKeyPath).ReadAll(Settings);
    Grouping = 1;
}

TForm1::~TForm1() {
    // Comes first, so that events sent during the teardown no longer reach this window.
    qApp->removeEventFilter(this);
    TemplatesDocument.reset();
    EndAuditionControls();
    // CurrentSampleList may point into the document that is deleted below; clearing it keeps
    // others from reading freed names. A list that belongs to something else is left alone.
    if (Document && CurrentSampleList == &Document->SampleNames)
        CurrentSampleList = nullptr;
    SampleItems->Reset(0, {}); // the list outlives the window's members
    Document.reset();
    if (Form1 == this)
        Form1 = nullptr;
}

AuditionSettings TForm1::GetAuditionSettings() const {
    // The values are positional, so their order must follow AuditionSettings.
    return {MidiInName, WaveOutName, PlayerPath, Auditioning};
}

void TForm1::SetAuditionSettings(const AuditionSettings& settings) {
    // Copies the four values and nothing more: the registry is written by StoreSettings, and a
    // running audio thread is not restarted here.
    MidiInName = settings.MidiInName;
    WaveOutName = settings.WaveOutName;
    PlayerPath = settings.PlayerPath;
    Auditioning = settings.Auditioning;
}

// --- layout ---

void TForm1::CreateToolBar() {
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    SpeedButton4 = MakeButton(ToolBar1, "New|Create a new document", QStyle::SP_FileIcon, "");
    SpeedButton3 = MakeButton(ToolBar1, "Open|Open a file", QStyle::SP_DialogOpenButton, "");
    SpeedButton2 = MakeButton(ToolBar1, "Save|Save", QStyle::SP_DialogSaveButton, "");
    SpeedButton5 = MakeSpacer(ToolBar1);
    RegionTools = MakeButton(ToolBar1, "Region Tools", QStyle::SP_CustomBase, "Tools");
    SpeedButton7 = MakeSpacer(ToolBar1);
    Samples = MakeButton(ToolBar1, "Add Samples", QStyle::SP_CustomBase, "Samples");
    SpeedButton6 = MakeSpacer(ToolBar1);
    Preview = MakeButton(ToolBar1, "Preview changes", QStyle::SP_BrowserReload, "");
    Preview->setEnabled(false);
    Volume = new QSlider(Qt::Horizontal, ToolBar1);
    // Set before valueChanged is connected, so the start value of 800 out of 1000 does not call
    // VolumeChange. Later, ApplySettings sets the stored volume, and the handler runs if that
    // differs from the value shown.
    Volume->setRange(0, 1000);
    Volume->setValue(800);
    Volume->setFixedWidth(120);
    Volume->setToolTip(QStringLiteral("Volume"));
    ToolBar1->addWidget(Volume);
    Overload = new QLabel(QStringLiteral("\u25cf"), ToolBar1);
    Overload->setEnabled(false);
    Overload->setContentsMargins(4, 0, 4, 0);
    ToolBar1->addWidget(Overload);
    Keyboard = MakeButton(ToolBar1, "Keyboard", QStyle::SP_CustomBase, "Keyboard");

    connect(SpeedButton4, &QToolButton::clicked, this, &TForm1::AddInstClick);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::OpenFileClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::Save1Click);
    connect(RegionTools, &QToolButton::clicked, this, &TForm1::RegionToolsClick);
    connect(Samples, &QToolButton::clicked, this, &TForm1::AddSampleClick);
    connect(Preview, &QToolButton::clicked, this, &TForm1::PreviewClick);
    connect(Volume, &QSlider::valueChanged, this, &TForm1::VolumeChange);
    connect(Keyboard, &QToolButton::clicked, this, &TForm1::KeyboardClick);
}

void TForm1::CreatePages() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Panel1 = new QWidget(central);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(Panel1);
    panelLayout->addWidget(PageControl1);
    column->addWidget(Panel1, 1);

    RegionTab = new QWidget;
    auto* regionLayout = new QVBoxLayout(RegionTab);
    regionLayout->setContentsMargins(0, 0, 0, 0);
    RegionView = new GridView(RegionTab);
    RegionView->setObjectName(QStringLiteral("RegionView"));
    // Keeps the base colour white under a dark desktop theme; the other colours come from the
    // window's palette.
    RegionView->setPalette([this] {
        QPalette white = palette();
        white.setColor(QPalette::Base, Qt::white);
        return white;
    }());
    RegionView->Grid().SetGridLineWidth(0);
    RegionView->SetEditing(true);
    RegionView->SetTabs(true);
    regionLayout->addWidget(RegionView);
    TrackBar1 = new QSlider(Qt::Horizontal, RegionTab);
    TrackBar1->setFixedHeight(9);
    TrackBar1->setTickPosition(QSlider::NoTicks);
    ComboBox1 = new QComboBox(RegionTab);
    ComboBox1->setEditable(false);
    ComboBox1->setFixedHeight(24);
    Button1 = new QPushButton(QStringLiteral("Add"), RegionTab);
    Button1->setFixedHeight(22);
    PageControl1->addTab(RegionTab, QStringLiteral("Regions"));

    // The grid reports through these callbacks rather than Qt signals. Those with a reference
    // parameter, such as canSelect, value and key, let the handler answer back.
    RegionView->OnDrawCell = [this](QPainter& canvas, int col, int row, const PixelRect& rect,
                                    GridDrawState state) {
        RegionViewDrawCell(canvas, col, row, rect, state);
    };
    RegionView->OnBeforePaint = [this] { CommitTypedText(); };
    RegionView->DrawsWholeCell = [this](int col, int row) { return DrawsValueCell(col, row); };
    RegionView->OnSelectCell = [this](int col, int row, bool& canSelect) {
        RegionViewSelectCell(col, row, canSelect);
    };
    RegionView->OnGetEditText = [this](int col, int row, std::string& value) {
        RegionViewGetEditText(col, row, value);
    };
    RegionView->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                     int y) { RegionViewMouseDown(button, shift, x, y); };
    RegionView->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        RegionViewMouseUp(button);
    };
    RegionView->OnMouseMove = [this](Qt::KeyboardModifiers shift, int x, int y) {
        RegionViewMouseMove(shift, x, y);
    };
    RegionView->OnTopLeftChanged = [this] { RegionViewTopLeftChanged(); };
    RegionView->OnDblClick = [this] { RegionViewDblClick(); };
    RegionView->OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift, bool autoRepeat) {
        RegionViewKeyDown(key, shift, autoRepeat);
    };
    RegionView->OnKeyUp = [this](int& key, Qt::KeyboardModifiers shift) {
        RegionViewKeyUp(key, shift);
    };
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm1::TrackBar1Change);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TForm1::ComboBox1Change);
    connect(Button1, &QPushButton::clicked, this, &TForm1::AddSampleClick);

    SampleTab = new QWidget;
    auto* sampleLayout = new QVBoxLayout(SampleTab);
    sampleLayout->setContentsMargins(0, 0, 0, 0);
    SampleView = new QTreeView(SampleTab);
    // setModel does not take ownership, so the view is given as the model's parent and deletes it.
    SampleItems =
        new RowTextModel({QStringLiteral("Sample"), QStringLiteral("Filename")}, SampleView);
    SampleView->setModel(SampleItems);
    SampleView->setRootIsDecorated(false);
    SampleView->setSelectionBehavior(QAbstractItemView::SelectRows);
    SampleView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sampleLayout->addWidget(SampleView);
    PageControl1->addTab(SampleTab, QStringLiteral("Samples"));
    connect(SampleView, &QTreeView::doubleClicked, this, &TForm1::SampleViewDblClick);

    CommentTab = new QWidget;
    auto* commentLayout = new QVBoxLayout(CommentTab);
    commentLayout->setContentsMargins(0, 0, 0, 0);
    CommentMemo = new QPlainTextEdit(CommentTab);
    commentLayout->addWidget(CommentMemo, 1);
    SpecialGrid = new GridView(CommentTab);
    SpecialGrid->Grid().SetColCount(2);
    SpecialGrid->Grid().SetRowCount(2);
    SpecialGrid->Grid().SetFixedCols(0);
    SpecialGrid->Grid().SetFixedRows(1);
    SpecialGrid->SetEditing(true);
    SpecialGrid->SetAlwaysShowEditor(true);
    SpecialGrid->SetColSizing(true);
    SpecialGrid->SetHint(QStringLiteral("Special parameters (sample_url or author_url)"));
    SpecialGrid->SetShowHint(true); // shown while View > Hints is ticked, as every hint
    SpecialGrid->setFixedHeight(110);
    SpecialGrid->OnSetEditText = [this](int col, int row, const std::string& value) {
        SpecialGridSetEditText(col, row, value);
    };
    commentLayout->addWidget(SpecialGrid);
    PageControl1->addTab(CommentTab, QStringLiteral("Comments"));
    connect(CommentMemo, &QPlainTextEdit::textChanged, this, &TForm1::CommentMemoChange);
    ConnectCommentPage();

    Sfz = new QWidget;
    auto* sfzLayout = new QVBoxLayout(Sfz);
    sfzLayout->setContentsMargins(0, 0, 0, 0);
    SfzPanel = new QWidget(Sfz);
    sfzLayout->addWidget(SfzPanel);
    PageControl1->addTab(Sfz, QStringLiteral("Sfz"));

    // Connected after the pages are added, since adding the first page already changes the current
    // index. The signal gives just the new page, so leaving the Sfz page is recognised by
    // EditorHost being set: going from Sfz to Regions runs RegionTabShow and then SfzPanelExit.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == RegionTab)
            RegionTabShow();
        else
            RegionTabHide();
        if (PageControl1->widget(index) == CommentTab)
            CommentTabEnter();
        if (PageControl1->widget(index) == Sfz)
            SfzPanelEnter();
        else if (EditorHost)
            SfzPanelExit();
    });

    Log = new QPlainTextEdit(central);
    Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Log->setMaximumHeight(120);
    Log->hide();
    column->addWidget(Log);
    connect(Log, &QPlainTextEdit::textChanged, this, &TForm1::LogChange);
    LogLines.OnChange = [this] { LogLinesChange(); };
    setCentralWidget(central);
}

void TForm1::CreateMenus() {
    QMenuBar* bar = menuBar();
    File1 = bar->addMenu(QStringLiteral("File"));
    New1 = MakeAction(this, "New", QKeySequence(Qt::CTRL | Qt::Key_N));
    Open1 = MakeAction(this, "Open ...", QKeySequence(Qt::CTRL | Qt::Key_O));
    Reopen1 = MakeAction(this, "Reopen");
    Reopen1->setEnabled(false);
    Addsamples1 = MakeAction(this, "Add samples ...");
    Import = MakeAction(this, "Import Soundfont...");
    Save1 = MakeAction(this, "Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    Save1->setEnabled(false);
    SaveAs1 = MakeAction(this, "SaveAs ...");
    SaveAs1->setEnabled(false);
    Exit1 = MakeAction(this, "Exit");
    File1->addActions({New1, Open1, Reopen1, Addsamples1, Import, Save1, SaveAs1, Exit1});
    File1->addSeparator();
    // Five slots, made once and hidden at first. Each lambda copies i, so slot 3 calls
    // recent0Click(3) however far the loop has gone.
    for (int i = 0; i < 5; ++i) {
        recent[i] = MakeAction(this, "");
        recent[i]->setObjectName(QStringLiteral("recent%1").arg(i));
        recent[i]->setVisible(false);
        File1->addAction(recent[i]);
        connect(recent[i], &QAction::triggered, this, [this, i] { recent0Click(i); });
    }
    connect(New1, &QAction::triggered, this, &TForm1::AddInstClick);
    connect(Open1, &QAction::triggered, this, &TForm1::OpenFileClick);
    connect(Reopen1, &QAction::triggered, this, &TForm1::Reopen1Click);
    connect(Addsamples1, &QAction::triggered, this, &TForm1::AddSampleClick);
    connect(Import, &QAction::triggered, this, &TForm1::ImportClick);
    connect(Save1, &QAction::triggered, this, &TForm1::Save1Click);
    connect(SaveAs1, &QAction::triggered, this, &TForm1::SaveAs1Click);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);

    Edit1 = bar->addMenu(QStringLiteral("Edit"));
    Undo1 = MakeAction(this, "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    Redo1 = MakeAction(this, "Redo", QKeySequence(Qt::CTRL | Qt::Key_Y));
    Cut1 = MakeAction(this, "Cut", QKeySequence(Qt::CTRL | Qt::Key_X));
    Copy1 = MakeAction(this, "Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste1 = MakeAction(this, "Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
    Delete1 = MakeAction(this, "Delete", QKeySequence(Qt::Key_Delete));
    SelectAll1 = MakeAction(this, "Select All", QKeySequence(Qt::CTRL | Qt::Key_A));
    NewRegion1 = MakeAction(this, "New Region", QKeySequence(Qt::CTRL | Qt::Key_R));
    Edit1->addActions({Undo1, Redo1});
    Edit1->addSeparator();
    Edit1->addActions({Cut1, Copy1, Paste1, Delete1, SelectAll1});
    Edit1->addSeparator();
    Edit1->addAction(NewRegion1);
    // Brings the menu's items up to date as it opens; TakeShortcutKey calls the same handler for
    // the undo keys, which work without opening the menu.
    connect(Edit1, &QMenu::aboutToShow, this, &TForm1::Edit1Click);
    connect(Undo1, &QAction::triggered, this, &TForm1::Undo1Click);
    connect(Redo1, &QAction::triggered, this, &TForm1::Redo1Click);
    connect(Cut1, &QAction::triggered, this, &TForm1::Cut1Click);
    connect(Copy1, &QAction::triggered, this, &TForm1::Copy1Click);
    connect(Paste1, &QAction::triggered, this, &TForm1::Paste1Click);
    connect(Delete1, &QAction::triggered, this, &TForm1::Delete1Click);
    connect(SelectAll1, &QAction::triggered, this, &TForm1::SelectAll1Click);
    connect(NewRegion1, &QAction::triggered, this, &TForm1::AddRegionClick);

    View1 = bar->addMenu(QStringLiteral("View"));
    NoteStyleGroup = new QActionGroup(this); // exclusive: clicking the ticked item keeps it
    Notenumbers1 = MakeAction(this, "Note numbers");
    Notesharps1 = MakeAction(this, "Note sharps");
    Noteflats1 = MakeAction(this, "Note flats");
    for (QAction* style : {Notenumbers1, Notesharps1, Noteflats1}) {
        style->setCheckable(true);
        NoteStyleGroup->addAction(style);
        View1->addAction(style);
    }
    Notesharps1->setChecked(true);
    View1->addSeparator();
    Hints1 = MakeAction(this, "Hints");
    Hints1->setCheckable(true);
    Hints1->setChecked(true);
    InputControls1 = MakeAction(this, "Input Controls");
    InputControls1->setCheckable(true);
    InputControls1->setChecked(true);
    Keyboard1 = MakeAction(this, "Show Keyboard");
    View1->addActions({Hints1, InputControls1, Keyboard1});
    // triggered comes from the user's choice and not from setChecked, so ApplySettings can tick
    // these items without running the handlers.
    connect(Notenumbers1, &QAction::triggered, this, &TForm1::Notenumbers1Click);
    connect(Notesharps1, &QAction::triggered, this, &TForm1::Notesharps1Click);
    connect(Noteflats1, &QAction::triggered, this, &TForm1::Noteflats1Click);
    connect(Hints1, &QAction::triggered, this, &TForm1::Hints1Click);
    connect(InputControls1, &QAction::triggered, this, &TForm1::InputControls1Click);
    connect(Keyboard1, &QAction::triggered, this, &TForm1::KeyboardClick);

    AddOpcode = bar->addMenu(QStringLiteral("Opcodes"));
    OtherOpcode = MakeAction(this, "Named ...");
    AddOpcode->addAction(OtherOpcode);
    connect(OtherOpcode, &QAction::triggered, this, &TForm1::OtherOpcodeClick);

    Tools1 = bar->addMenu(QStringLiteral("Tools"));
    Settings1 = MakeAction(this, "Settings");
    Previewnow = MakeAction(this, "Preview changes");
    Previewnow->setEnabled(false);
    AutoReload = MakeAction(this, "Automatic preview");
    AutoReload->setCheckable(true);
    AutoReload->setChecked(true);
    RegionTools1 = MakeAction(this, "Region Tools");
    Tools1->addActions({Settings1, Previewnow, AutoReload, RegionTools1});
    connect(Settings1, &QAction::triggered, this, &TForm1::Settings1Click);
    // The toolbar button Preview shares this handler, and both start disabled, so a change of
    // state has to reach both.
    connect(Previewnow, &QAction::triggered, this, &TForm1::PreviewClick);
    connect(AutoReload, &QAction::triggered, this, &TForm1::AutoReloadClick);
    connect(RegionTools1, &QAction::triggered, this, &TForm1::RegionToolsClick);

    Help1 = bar->addMenu(QStringLiteral("Help"));
    About1 = MakeAction(this, "About");
    FileHelp1 = MakeAction(this, "File Author URL");
    FileHelp1->setEnabled(false);
    Help1->addActions({About1, FileHelp1});
    connect(Help1, &QMenu::aboutToShow, this, &TForm1::Help1Click);
    connect(About1, &QAction::triggered, this, &TForm1::About1Click);
    connect(FileHelp1, &QAction::triggered, this, &TForm1::FileHelp1Click);
}

void TForm1::CreatePopups() {
    // The window's own popup carries keyboard shortcuts only.
    PopupMenu1 = new QMenu(this);
    Extra1 = MakeAction(this, "Extra");
    Copy2 = MakeAction(this, "Copy2", QKeySequence(Qt::CTRL | Qt::Key_Insert));
    Paste2 = MakeAction(this, "Paste2", QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    Cut2 = MakeAction(this, "Cut2", QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    Escape = MakeAction(this, "Esc", QKeySequence(Qt::Key_Escape));
    MainTab = MakeAction(this, "MainTab", QKeySequence(Qt::CTRL | Qt::Key_Tab));
    PopupMenu1->addActions({Extra1, Copy2, Paste2, Cut2, Escape, MainTab});
    // A shortcut works through the widgets its action was added to. The popup alone would not make
    // these keys work, so they are added to the window itself.
    addActions({Copy2, Paste2, Cut2, Escape, MainTab});
    connect(Copy2, &QAction::triggered, this, &TForm1::Copy1Click);
    connect(Paste2, &QAction::triggered, this, &TForm1::Paste1Click);
    connect(Cut2, &QAction::triggered, this, &TForm1::Cut1Click);
    connect(Escape, &QAction::triggered, this, &TForm1::EscapeClick);
    connect(MainTab, &QAction::triggered, this, &TForm1::MainTabClick);

    ColPopup = new QMenu(this);
    MoreHelp1 = MakeAction(this, "Help", QKeySequence(Qt::Key_F1));
    ColPopup->addAction(MoreHelp1);
    ColPopup->addSeparator();
    Template1 = new ColumnMenu(QStringLiteral("Template"), ColPopup);
    ColPopup->addMenu(Template1);
    Create1 = MakeAction(this, "Set ...");
    Template1->addAction(Create1);
    ColPopup->addSeparator();
    Apply2 = MakeAction(this, "Apply to all");
    // These are the same Cut, Copy, Paste and Delete objects as in the Edit menu, so enabling or
    // disabling one there shows here too.
    ColPopup->addActions({Cut1, Copy1, Paste1, Delete1, Apply2});
    ColPopup->addSeparator();
    Decrement1 = MakeAction(this, "Down", QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    CoarseDown1 =
        MakeAction(this, "Coarse Down", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageDown));
    Increment1 = MakeAction(this, "Up", QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    CoarseUp1 = MakeAction(this, "Coarse Up", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageUp));
    ColPopup->addActions({Decrement1, CoarseDown1, Increment1, CoarseUp1});
    // The popup's own shortcuts work while the grid has the focus.
    for (QAction* action : {MoreHelp1, Apply2, Decrement1, CoarseDown1, Increment1, CoarseUp1}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        RegionView->addAction(action);
    }
    RegionView->SetPopupMenu(ColPopup);
    RegionView->SetEditorPassThrough(
        {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_V),
         QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Z),
         QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::Key_A),
         QKeySequence(Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Insert),
         QKeySequence(Qt::SHIFT | Qt::Key_Insert), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    connect(MoreHelp1, &QAction::triggered, this, &TForm1::MoreHelp1Click);
    connect(Template1, &QMenu::aboutToShow, this, &TForm1::Template1Click);
    connect(Create1, &QAction::triggered, this, &TForm1::Create1Click);
    connect(Apply2, &QAction::triggered, this, &TForm1::Apply2Click);
    // The two Down items share one handler, as do the two Up items; the action passed in tells it
    // which of the pair was chosen.
    connect(Decrement1, &QAction::triggered, this, [this] { Decrement1Click(Decrement1); });
    connect(CoarseDown1, &QAction::triggered, this, [this] { Decrement1Click(CoarseDown1); });
    connect(Increment1, &QAction::triggered, this, [this] { Increment1Click(Increment1); });
    connect(CoarseUp1, &QAction::triggered, this, [this] { Increment1Click(CoarseUp1); });

    PopupMenu2 = new QMenu(this);
    Help2 = MakeAction(this, "Help");
    PopupMenu2->addAction(Help2);
}

// Walks the catalogue once and opens a submenu whenever the section name changes. A definition
// with an empty section goes into the submenu open at the time, and those before the first section
// get no item. A section name that comes back after another one opens a second submenu, so the
// catalogue has to keep its sections together.
void TForm1::BuildOpcodesMenu() {
    std::string section = "!!"; // no definition has it
    std::string lastPair = "!!";
    QMenu* submenu = nullptr;
    for (const SfzParamDef* def = OpcodeCatalogue; def; def = def->Next) {
        if (!def->Section.empty() && def->Section != section) {
            section = def->Section;
            submenu = AddOpcode->addMenu(ToQt(section));
        }
        if (!submenu)
            continue;
        const std::string* caption = &def->Name;
        if (!def->PairName.empty()) {
            // Neighbouring definitions that share a pair name get one item, captioned with that
            // name. For the pair names P, P, none, P the items are P and the third definition's
            // own name; the last P adds nothing, because lastPair survives the unpaired one.
            bool repeated = def->PairName == lastPair;
            lastPair = def->PairName;
            if (repeated)
                continue;
            caption = &def->PairName;
        }
        QAction* item = submenu->addAction(ToQt(*caption));
        connect(item, &QAction::triggered, this, [this, item] { OpcodeMenuClick(item); });
    }
}

// --- window events ---

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Showing the window again must not run the start-up twice. The zero timer lets this event
    // finish first, so FormShow runs from the message loop with the window already shown.
    if (StartupQueued)
        return;
    StartupQueued = true;
    QTimer::singleShot(0, this, &TForm1::FormShow);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A close after the finished one is accepted without asking or storing again.
    if (ClosingDone) {
        event->accept();
        return;
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    // The order is fixed: a refusal above leaves the audio running, and Closed, which makes
    // RunZumar's loop quit, is sent after the audio was told to stop and the settings were stored.
    FormClose();
    ClosingDone = true;
    event->accept();
    emit Closed();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends ShortcutOverride before it looks for a matching shortcut; an accepted one makes the
    // key arrive as an ordinary key press. The window test leaves the keys of dialogs and other
    // windows alone.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this &&
            TakeShortcutKey(widget, *static_cast<QKeyEvent*>(event)))
            return true;
    }
    // The sample list has no text to cut, copy or paste; the list's own copy, which would take
    // the text of the clicked cell, stays off too.
    if (event->type() == QEvent::KeyPress && watched == SampleView &&
        IsTextBoxKey(QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination())))
        return true;
    // Every window of the program opens on the screen, whatever size and place it had.
    if (event->type() == QEvent::Show && !event->spontaneous())
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
            PlaceInsideScreen(*widget);
    // Swallowing the event hides the hints of this window's widgets while View > Hints is off;
    // other windows keep theirs.
    if (event->type() == QEvent::ToolTip && !ShowHints) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Runs before a key can reach a shortcut of the window. A text box other than the grid's cell
// editor keeps the clipboard keys, and so does the sample list, where they would act on the
// hidden grid; the undo keys find the enabled state of the moment, as opening the Edit menu
// gives it.
bool TForm1::TakeShortcutKey(QWidget* receiver, QKeyEvent& key) {
    const QKeySequence pressed(key.keyCombination());
    // With the cursor in the comment text, Delete stays with the text; in the grid's cell editor
    // the same key is left to the window's actions.
    const bool textBox = IsTextBox(receiver) && receiver != RegionView->CellEditor();
    if ((textBox || receiver == SampleView) && IsTextBoxKey(pressed)) {
        key.accept();
        return true;
    }
    if (pressed == Undo1->shortcut() || pressed == Redo1->shortcut()) {
        // Text still in the cell editor is committed first, so that Edit1Click works with the
        // finished edit. Returning false below lets the key go on to the shortcut.
        CommitCellEdits();
        Edit1Click();
    }
    return false;
}

// --- start-up and shut-down ---

void TForm1::FormShow() {
    // Gives the window a new document to show before a file is opened.
    AddInstClick();
    setWindowTitle(QString::fromUtf8(MainTitle));
    // Text height plus 6 pixels: a font 17 pixels high gives rows of 23.
    RegionView->Grid().SetDefaultRowHeight(RegionView->fontMetrics().height() + 6);
    RegionView->setFocus();
    if (HelpForm) {
        QPalette pale = HelpForm->Memo1->palette();
        pale.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xEE));
        HelpForm->Memo1->setPalette(pale);
    }
    ApplySettings();
    RefreshView(); // built again in the note style just read, before anything paints it
    if (Form5) {
        const std::vector<std::string> midiInputs = MidiIn::DeviceNames();
        const std::vector<std::string> audioOutputs = WaveOut::DeviceNames();
        Form5->MidiIn->clear();
        // The blank first entry stands for no device, so the first device found is in row 1.
        Form5->MidiIn->addItem(QString());
        for (const std::string& name : midiInputs)
            Form5->MidiIn->addItem(ToQt(name));
        Form5->WaveOut->clear();
        Form5->WaveOut->addItem(QString());
        for (const std::string& name : audioOutputs)
            Form5->WaveOut->addItem(ToQt(name));
        OfferAuditionDefaults(midiInputs, audioOutputs);
        // The settings dialog opens at start when auditioning is on and the output device or the
        // player is not chosen, or when the stored Closed value was "No". With auditioning off it
        // is left out, however much is missing.
        bool missing = WaveOutName.empty() || WaveOutName == "None" || PlayerPath.empty() ||
                       PlayerPath == "None" || ClosedAtStart == "No";
        if (Auditioning && missing)
            Form5->exec();
    }
    // These steps come after the modal dialog, so the audio can start with the choices just made
    // there; a file from the command line is opened last, once the audio was started.
    RefreshView();
    RestartAudio();
    OpenFromCommandLine();
    StartupDone = true;
}

void TForm1::ApplySettings() {
    StoredSettings s = ReadStoredSettings(Settings);
    NoteDisplayMode = s.NoteStyle;
    Notenumbers1->setChecked(s.NoteStyle == 0);
    Notesharps1->setChecked(s.NoteStyle == 1);
    Noteflats1->setChecked(s.NoteStyle == 2);
    Hints1->setChecked(s.Hints);
    ShowHints = s.Hints;
    InputControls1->setChecked(s.InputControls);
    MidiInName = s.MidiInName;
    WaveOutName = s.WaveOutName;
    PlayerPath = s.PlayerPath;
    Volume->setValue(s.Volume);
    Auditioning = s.Auditioning;
    ClosedAtStart = s.Closed;
    // s was read before this run is marked, so ClosedAtStart keeps the value that the settings
    // held at launch.
    RegSettings marker(RegSettings::CurrentUserRoot(), ZumarKeyPath);
    MarkRunStarted(Settings, marker);
    LastSfzPath = s.LastSfzPath;
    LastSoundfontPath = s.LastSoundfontPath;
    LastSamplePath = s.LastSamplePath;
    Grouping = s.Grouping;
    // Emptied first, so applying the settings again would not double the entries.
    RecentFiles.Clear();
    for (const std::string& file : s.RecentFiles)
        RecentFiles.Add(file);
}

void TForm1::OpenFromCommandLine() {
    // Just the first argument counts, and its extension is compared in lower case: "Piano.SFZ" is
    // opened, "Piano.wav" is ignored without a message.
    if (Arguments.empty() || LowerAscii(ExtractFileExt(Arguments.front())) != ".sfz")
        return;
    const std::string& path = Arguments.front();
    OpenDocument(path, ExtractFilePath(GetLongFileName(path)));
}

void TForm1::FormClose() {
    // Left set for good, so a resize during the closing no longer selects a cell.
    Busy = true;
    SfzPanel->hide();
    // SfzPanelExit comes before Stop, while the thread still exists. If Running is still set
    // afterwards, the user is warned, but closing goes on and the settings are stored all the
    // same.
    if (AudioThread* thread = CurrentAudioThread.load()) {
        SfzPanelExit();
        thread->Stop();
        if (thread->Running.load())
            Ask->Message(DialogKind::Warning, "Audio not closed", DialogButtons::Ok);
    }
    StoreSettings();
    // Deleted after the thread was told to stop, since the player may have had the copy loaded.
    if (!PreviewFile.empty())
        DeletePreviewCopy(PreviewFile);
}

void TForm1::StoreSettings() {
    // The counterpart of ApplySettings: apart from Closed, each field read there is set here. A
    // new setting needs a line in both, or the user's choice is lost at the next start.
    StoredSettings s;
    s.NoteStyle = NoteDisplayMode;
    s.Hints = Hints1->isChecked();
    s.InputControls = InputControls1->isChecked();
    s.MidiInName = MidiInName;
    s.WaveOutName = WaveOutName;
    s.PlayerPath = PlayerPath;
    for (int i = 0; i < RecentFiles.Count(); ++i)
        s.RecentFiles.push_back(RecentFiles[i]);
    s.Auditioning = Auditioning;
    s.Volume = Volume->value();
    s.LastSfzPath = LastSfzPath;
    s.LastSoundfontPath = LastSoundfontPath;
    s.LastSamplePath = LastSamplePath;
    s.Grouping = Grouping;
    std::vector<std::string> removed = WriteStoredSettings(Settings, s);
    PlayerPath = s.PlayerPath;
    RegSettings(RegSettings::CurrentUserRoot(), ZumarKeyPath).WriteAll(Settings, removed);
}

void TForm1::Exit1Click() {
    // Goes through closeEvent, so Exit asks the same question and stores the same settings as the
    // window's close button.
    close();
}

void TForm1::AppHint() {}

void TForm1::FormResize() {
    if (Busy)
        return;
    // Calls the selection handler for the cell that is already current, so it can react to the new
    // size; its answer in canSelect is not needed.
    bool canSelect = true;
    RegionViewSelectCell(RegionView->Grid().Col(), RegionView->Grid().Row(), canSelect);
}

// --- handlers that need no document ---

void TForm1::HideInputControls() {
    TrackBar1->hide();
    ComboBox1->hide();
    Button1->hide();
}

void TForm1::Hints1Click() {
    // ShowHints is read by eventFilter when a tooltip is due; the grid has a switch of its own, so
    // it is told separately.
    ShowHints = Hints1->isChecked();
    RegionView->SetShowHint(ShowHints);
}

void TForm1::InputControls1Click() {
    HideInputControls();
}

void TForm1::MainTabClick() {
    const int count = PageControl1->count();
    const int active = PageControl1->currentIndex();
    // Tries the following pages in a circle, skipping hidden ones and the Sfz page. With four
    // pages visible and Comments (2) active, index 3 is Sfz and is passed over, so step 2 gives (2
    // + 2) % 4 = 0, Regions. The last step tests the active page itself, which ends the search
    // when no other page qualifies.
    for (int step = 1; step <= count; ++step) {
        int index = (active + step) % count;
        if (!PageControl1->isTabVisible(index) || PageControl1->widget(index) == Sfz)
            continue;
        PageControl1->setCurrentIndex(index);
        return;
    }
}

void TForm1::RegionToolsClick() {
    // CreateForms makes the main window before Tools, so the pointer can still be null.
    if (!Tools)
        return;
    Tools->KeepOpen = true;
    Tools->show();
}

void TForm1::Notenumbers1Click() {
    // The pending cell text is committed while the old note style still holds, before the mode
    // changes. The same order is kept for sharps (1) and flats (2).
    CommitCellEdits();
    NoteDisplayMode = 0;
    RefreshView();
}

void TForm1::Notesharps1Click() {
    CommitCellEdits();
    NoteDisplayMode = 1;
    RefreshView();
}

void TForm1::Noteflats1Click() {
    CommitCellEdits();
    NoteDisplayMode = 2;
    RefreshView();
}

void TForm1::RegionViewMouseUp(Qt::MouseButton) {}

void TForm1::InstrumentListClick() {}

void TForm1::Timer1Timer() {}

void TForm1::RegionViewTopLeftChanged() {
    // The controls belong to the page, not to the grid, so they do not move with the scrolled
    // cells.
    HideInputControls();
}

void TForm1::RegionViewDblClick() {
    RegionView->ShowEditor();
}

// --- handlers of the current document ---

void TForm1::RegionViewKeyDown(int& key, Qt::KeyboardModifiers, bool autoRepeat) {
    // Passing autoRepeat on lets a key held down be told from a new press.
    AuditionKeyDown(key, autoRepeat);
}
