#pragma once

#include "app/MainWindowLink.h"
#include "app/core/FileData.h"
#include "model/SfzSample.h"
#include "model/ValueCell.h"
#include "platform/core/Dialogs.h"
#include "platform/core/LogPane.h"
#include "platform/core/StringList.h"
#include "platform/qt/GridView.h"

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;
class RowTextModel;
class QColor;
class ColumnMenu;
class SfzInstrument;
class SfzRegion;
class AudioThread;
class SfzParam;

extern const char* const ApplicationTitle; // "Zumar - sfz format editor"
extern const char* const MainTitle;        // the caption while the document has no file

// The main window: the region grid, the sample list, the comments and the player's page, with
// the menus, toolbar and timers that drive them.
class TForm1 : public QMainWindow, public MainWindowLink {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The message boxes and file dialogs; tests put scripted ones in. Not owned.
    void SetDialogs(Dialogs* dialogs) { Ask = dialogs; }
    Dialogs* GetDialogs() const override { return Ask; }

    // --- what the other windows use ---
    SfzInstrument* CurrentDocument() const override { return Document.get(); }
    AuditionSettings GetAuditionSettings() const override;
    void SetAuditionSettings(const AuditionSettings& settings) override;
    std::int32_t GetGrouping() const override { return Grouping; }
    void SetGrouping(std::int32_t grouping) override { Grouping = grouping; }
    // The program's arguments after its own name, as the start-up sequence reads them.
    void SetArguments(std::vector<std::string> arguments) { Arguments = std::move(arguments); }
    bool Started() const { return StartupDone; }

signals:
    // The window has closed through the shut-down sequence: the program ends.
    void Closed();

    // The window's operations: its menus, timers and events run them, and so do its tests. Its
    // widgets and state are its own (below).
public:
    // --- start-up and shut-down ---
    void FormShow();
    void FormCloseQuery(bool& canClose);
    void FormClose();
    void FormActivate();
    void FormResize();
    void Exit1Click();
    void AppHint();

    // --- handlers that need no document ---
    void HideInputControls();
    void Hints1Click();
    void InputControls1Click();
    void AutoReloadClick();
    void MainTabClick();
    void KeyboardClick();
    void RegionToolsClick();
    void Settings1Click();
    void Notenumbers1Click();
    void Notesharps1Click();
    void Noteflats1Click();
    void InstrumentListClick();
    void Timer1Timer();
    void RegionViewTopLeftChanged();
    void RegionViewDblClick();
    void RegionViewMouseUp(Qt::MouseButton button);

    // --- handlers of the current document; their bodies come with the document model ---
    void AddInstClick();
    void OpenFileClick();
    void Reopen1Click();
    void recent0Click(int index);
    void Save1Click();
    void SaveAs1Click();
    void ImportClick();
    void AddSampleClick();
    bool LoadSfzFile(const std::string& path, bool quiet);
    void RefreshView() override;
    void RestartAudio();
    // Stops and deletes the audio thread, or keeps it when its body will not end; no thread is
    // current afterwards.
    void StopAudio();
    void SfzPanelEnter();
    void SfzPanelExit();
    void Edit1Click();
    void Undo1Click();
    void Redo1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Delete1Click();
    void SelectAll1Click();
    void AddRegionClick();
    void OtherOpcodeClick();
    void OpcodeMenuClick(QAction* item);
    void PreviewClick();
    void About1Click();
    void Help1Click();
    void FileHelp1Click();
    void MoreHelp1Click();
    void Template1Click();
    void Create1Click();
    void Apply2Click();
    // Steps the value of one cell by delta stored units (journalled), then redraws the cell.
    void StepCellValue(int column, int row, std::int32_t delta);
    void Increment1Click(QAction* sender);
    void Decrement1Click(QAction* sender);
    void EscapeClick();
    void FileTimerTimer();
    void MidiTimerTimer();
    void VolumeChange();
    void LogChange();
    void CommentMemoChange();
    void SampleViewDblClick();
    void RegionViewDrawCell(QPainter& canvas, int col, int row, const PixelRect& rect,
                            GridDrawState state);
    void RegionViewSelectCell(int col, int row, bool& canSelect);
    void RegionViewGetEditText(int col, int row, std::string& value);
    void RegionViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void RegionViewMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void RegionViewKeyDown(int& key, Qt::KeyboardModifiers shift, bool autoRepeat);
    void RegionViewKeyUp(int& key, Qt::KeyboardModifiers shift);
    void TrackBar1Change();
    void ComboBox1Change();
    void SpecialGridSetEditText(int col, int row, const std::string& value);
    void CommentTabEnter();
    void RegionTabShow();
    void RegionTabHide();
    void RegionTabExit();

    // --- SoundFont import (MainFormImport.cpp) ---
    // Writes the document's pending samples as WAV files into the folder of its file; a step of
    // saving, after the user agreed to "Save samples".
    void SaveSamples(SfzInstrument& document);
    // The steps of saving after the file is written: when samples wait for extraction, the
    // question "Save samples" and SaveSamples on Yes; then the log pane is shown when it holds
    // any line.
    void SaveSamplesStep(SfzInstrument& document);

    // --- file watch, preview and templates (MainFormWatch.cpp, MainFormTemplates.cpp) ---
    // Writes the document to "~" + its file name beside it and hands that copy to the player.
    void PreviewNow();
    std::string PreviewPathFor(const std::string& documentPath) const;
    bool IsOwnPreviewCopy(const std::string& path) const;
    void DeletePreviewCopy(const std::string& path);
    void keywordClick(QAction* sender);
    void CheckTemplatesFile();
    void CheckDocumentFile();
    void WriteTemplatesFile(); // grouping 0, then the watch's record of the file is renewed
    // Moves a templates file found beside the program into TemplatesFolder, unless one is there
    // already; when it cannot go there, the templates stay beside the program for this run.
    void MoveTemplatesFile();
    SfzRegion* CursorRegion() const; // the region on the grid's cursor row, or null
    // --- region grid (MainFormGrid.cpp) ---
    // Closes the cell editor, then CommitTypedText. Commands that read or rebuild the document
    // call it before they change anything (a rebuild alone does not: the grid's texts may be
    // stale then).
    void CommitCellEdits() override;
    // Commits text typed or pasted into the cursor cell and the visible cells to their values,
    // redraws the partner cell of a changed range member and puts TrackBar1 on the cursor cell's
    // value. Runs before each paint of the grid, which then only reads. Does nothing unless the
    // grid shows the document.
    void CommitTypedText();
    // The grid's rows were built from the current document (not from an earlier one).
    bool GridShowsDocument() const;
    // Whether RegionViewDrawCell draws the cell as a value cell, all of it.
    bool DrawsValueCell(int col, int row) const;
    // Draws one value cell (background, value bar, text); returns +1 when the bar goes on in the
    // next column, -1 in the previous one, else 0.
    int DrawValueCell(QPainter& canvas, const SfzParam* param, const PixelRect& rect,
                      const QColor& textColour);
    void DrawHeaderCell(QPainter& canvas, int col, const PixelRect& rect);
    void DrawSelectorCell(QPainter& canvas, int row, const PixelRect& rect);
    void SortByColumn(int col);
    void UpdateRecentFiles(); // the document's path at the top of RecentFiles
    void ShowRecentFiles();   // the recent0 to recent4 items from RecentFiles
    // The sample list and the document's sample names from its sample table.
    void ShowSampleList();
    uint64_t ShownSamples = 0;                // the ListViewHash of what the sample list shows
    uint64_t ShownSerial = 0;                 // the Serial of the document whose entries it shows
    std::vector<const SfzSample*> SampleRows; // the entry of each of its rows
    // The entry a row of the sample list shows; null once its document is gone.
    const SfzSample* SampleOfRow(int row) const;

    // --- document files (MainFormFiles.cpp) ---
    // The common save steps, into path (the document's own file, or another for Save As): the
    // document takes path as its file once it is written there. False when the file could not
    // be written (the user was told); the document is then as it was.
    bool SaveInstrument(SfzInstrument& document, const std::string& path);
    // Deletes the current document and makes a new empty one current.
    void ReplaceDocument();
    // Reads the document's file again into a new document that keeps the sort settings.
    void ReloadDocument();
    // Opens the file as a new document; folder is where the next Open starts.
    void OpenDocument(const std::string& path, const std::string& folder);
    // What every open ends with: automatic preview, the player, Reopen.
    void FinishOpen();

    // --- undo groups: one Undo or Redo takes a whole command back or repeats it ---
    // Records GroupMarker going 0 to 1 (open) or 1 to 0 (close) into the document's journal.
    void UndoGroup(bool open) override;

    // --- help window, comments page and links ---
    // Fills the help window; a hidden one is placed at (x, y) on the screen, kept inside the
    // main window's right and bottom edges, and shown. The main window keeps the focus.
    void ShowHelp(const std::string& text, int x, int y);
    // Puts the file comment into CommentMemo without it counting as an edit of the comment.
    void SetCommentMemoText(const std::string& comment);

    // --- auditioning (MainFormAudition.cpp) ---
    // The gain of a Volume position 0..1000: 10^((position - 1000) / 600), fading to 0 below 100.
    static float VolumeGain(int position);
    // F5-F8 in the grid or its input controls play the cursor row's region; key auto-repeat
    // presses are ignored.
    void AuditionKeyDown(int key, bool autoRepeat);
    // Sends the note-off of the note held by F5-F8 or the keyboard window.
    void ReleaseHeldNote();
    // The player built with the editor: "sfz.dll" beside the program, else the one in the build
    // tree the editor was built in; "" when neither is a file.
    static std::string BuiltPlayerPath(const std::string& programFolder);
    // Start-up: a player path left empty gets the built player; with auditioning on, an audio
    // output never chosen gets the first one that opens, and on a first run the MIDI input too.
    void OfferAuditionDefaults(const std::vector<std::string>& midiInputs,
                               const std::vector<std::string>& audioOutputs);
    // Routes the input controls' keys and the Regions page's focus to the audition handlers.
    void ConnectAuditionControls();
    // Lets the window go: frees the stuck threads that have ended by now (the others stay loaded
    // until exit) and stops following the focus.
    void EndAuditionControls();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateToolBar();
    void CreatePages();
    void CreateMenus();
    void CreatePopups();
    void BuildOpcodesMenu();
    void ApplySettings();
    void StoreSettings();
    void OpenFromCommandLine();
    // A key on its way to the window's shortcuts: true when the focused widget keeps it.
    bool TakeShortcutKey(QWidget* receiver, QKeyEvent& key);
    void ConnectCommentPage();

    std::unique_ptr<Dialogs> OwnDialogs;
    Dialogs* Ask = nullptr;
    std::vector<std::string> Arguments;
    bool ShowHints = true;
    bool StartupQueued = false;
    bool StartupDone = false;
    bool ClosingDone = false;
    bool LogCopyQueued = false; // the log's clipboard copy waits for the next event-loop turn
    void LogLinesChange();

    // --- state ---
    std::unique_ptr<SfzInstrument> Document;          // null only until the start-up sequence
    std::unique_ptr<SfzInstrument> TemplatesDocument; // the templates file's regions
    StringList Settings;
    StringList RecentFiles;
    StringList TemplateKeywords;
    ValueCell GroupMarker{99, 0, 0};
    std::int32_t Grouping = 1;
    std::string ProgramFolder;   // with its trailing "/"
    std::string TemplatesFolder; // where the templates file lives, with its trailing "/"
    std::string MidiInName;
    std::string WaveOutName;
    std::string PlayerPath;
    bool Auditioning = false;
    std::string LastSfzPath;
    std::string LastSoundfontPath;
    std::string LastSamplePath;
    std::string PreviewFile;
    std::string EditBackup;
    bool EditBackupHeld = false; // EditBackup holds a text for Esc, the empty text included
    std::int32_t CurrentCol = -1;
    std::int32_t CurrentRow = -1;
    std::int32_t LastMouseRow = -1;
    std::int32_t LastMouseCol = -1;
    std::int32_t HelpColumn = -1;
    bool ConfirmReload = true;
    bool Busy = true;
    bool RestartingAudio = false;
    QWidget* EditorHost = nullptr;
    FileData DocumentFileData;
    FileData TemplatesFileData;
    std::string ClosedAtStart; // the clean-close marker as the settings held it

    // --- components ---
    QToolBar* ToolBar1 = nullptr;
    QToolButton* SpeedButton4 = nullptr; // New
    QToolButton* SpeedButton3 = nullptr; // Open
    QToolButton* SpeedButton2 = nullptr; // Save
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* RegionTools = nullptr;
    QToolButton* SpeedButton7 = nullptr;
    QToolButton* Samples = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QToolButton* Preview = nullptr;
    QSlider* Volume = nullptr;
    QLabel* Overload = nullptr;
    QToolButton* Keyboard = nullptr;

    QWidget* Panel1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* RegionTab = nullptr;
    QWidget* SampleTab = nullptr;
    QWidget* CommentTab = nullptr;
    QWidget* Sfz = nullptr;
    GridView* RegionView = nullptr;
    QSlider* TrackBar1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QTreeView* SampleView = nullptr;
    RowTextModel* SampleItems = nullptr; // the rows of SampleView
    QPlainTextEdit* CommentMemo = nullptr;
    GridView* SpecialGrid = nullptr;
    QWidget* SfzPanel = nullptr;
    QPlainTextEdit* Log = nullptr;

    QMenu* File1 = nullptr;
    QAction* New1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Reopen1 = nullptr;
    QAction* Addsamples1 = nullptr;
    QAction* Import = nullptr;
    QAction* Save1 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* Exit1 = nullptr;
    std::array<QAction*, 5> recent{}; // recent0 to recent4
    QMenu* Edit1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* Delete1 = nullptr;
    QAction* SelectAll1 = nullptr;
    QAction* NewRegion1 = nullptr;
    QMenu* View1 = nullptr;
    QActionGroup* NoteStyleGroup = nullptr;
    QAction* Notenumbers1 = nullptr;
    QAction* Notesharps1 = nullptr;
    QAction* Noteflats1 = nullptr;
    QAction* Hints1 = nullptr;
    QAction* InputControls1 = nullptr;
    QAction* Keyboard1 = nullptr; // "Show Keyboard"
    QMenu* AddOpcode = nullptr;
    QAction* OtherOpcode = nullptr;
    QMenu* Tools1 = nullptr;
    QAction* Settings1 = nullptr;
    QAction* Previewnow = nullptr;
    QAction* AutoReload = nullptr;
    QAction* RegionTools1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;
    QAction* FileHelp1 = nullptr;

    QMenu* PopupMenu1 = nullptr; // never shown: carries shortcuts only
    QAction* Extra1 = nullptr;
    QAction* Copy2 = nullptr;
    QAction* Paste2 = nullptr;
    QAction* Cut2 = nullptr;
    QAction* Escape = nullptr;
    QAction* MainTab = nullptr;
    QMenu* ColPopup = nullptr;
    QAction* MoreHelp1 = nullptr;
    ColumnMenu* Template1 = nullptr;
    QAction* Create1 = nullptr; // "Set ..."
    QAction* Apply2 = nullptr;
    QAction* Decrement1 = nullptr;
    QAction* CoarseDown1 = nullptr;
    QAction* Increment1 = nullptr;
    QAction* CoarseUp1 = nullptr;
    QMenu* PopupMenu2 = nullptr; // attached to nothing
    QAction* Help2 = nullptr;

    FileDialogRequest OpenDialog1;
    FileDialogRequest OpenSfz;
    FileDialogRequest SaveDialog1;
    FileDialogRequest OpenSample;
    QTimer* FileTimer = nullptr;
    QTimer* MidiTimer = nullptr;

    LogPane LogLines; // the lines Log shows; the SoundFont reader and extraction append to them
    // Above 0 while a load, a save, an import, a paste or a preview runs: handlers of timers and
    // activation that fire inside their message boxes do nothing then.
    std::int32_t BusyDepth = 0;
    // The preview copies this run wrote: the only files a preview overwrites or deletes, and
    // never while one is the current document's file.
    std::unordered_set<std::string> PreviewCopies;
    // Audio threads whose body would not end when stopped: kept, with their library, until the
    // window goes.
    std::vector<AudioThread*> StuckAudioThreads;

    // The editor's tests look at the window's widgets and state.
    friend class tst_AuditionControls;
    friend class tst_CommentsPage;
    friend class tst_EditCommands;
    friend class tst_HelpWindow;
    friend class tst_Import;
    friend class tst_MainForm;
    friend class tst_MainWindow;
    friend class tst_PlayerEditorPage;
    friend class tst_SettingsDialog;
    friend class tst_Tools;
    friend class tst_Watch;
    friend class EditorFixture;
};

// Raises a busy depth for its lifetime.
class BusyScope {
public:
    explicit BusyScope(std::int32_t& depth) : Depth(depth) { ++Depth; }
    ~BusyScope() { --Depth; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::int32_t& Depth;
};

extern TForm1* Form1;
