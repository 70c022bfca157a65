#include "app/Application.h"
#include "app/MainForm.h"
#include "app/SettingsForm.h"
#include "bench/instrument/GeneratedInstrument.h"
#include "bench/support/OffscreenApplication.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"
#include "model/SfzScanner.h"
#include "model/UndoJournal.h"
#include "platform/core/ScriptedDialogs.h"
#include "tests/support/SettingsFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

// The main window as the user meets it, on generated instruments whose samples are on disk:
// offscreen, with the view's own font, every step through the window's own code.

namespace {

QApplication& Application() {
    static SettingsFolder config(SettingsFolder::SettingsAndRuntime);
    return OffscreenApplication("main_window_bench");
}

// The region grid: the window keeps its widgets to itself, so it is found by its name.
GridView& RegionView() {
    return *Form1->findChild<GridView*>(QStringLiteral("RegionView"));
}

// The window, shown, and an instrument's folder with its samples.
class Window {
public:
    explicit Window(int regions)
        : Instrument(GenerateInstrument(regions)), Folder(Instrument, "window") {
        Application();
        Start();
    }
    ~Window() { Stop(); }

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // A window as the program starts it: nothing measured or cached yet.
    void Restart() {
        Stop();
        Start();
    }

    void Open() {
        Form1->OpenDocument(Folder.File(), Folder.Path());
        Paint();
    }
    static void Paint() {
        QCoreApplication::processEvents();
        RegionView().viewport()->repaint();
    }
    const std::string& File() const { return Folder.File(); }

private:
    void Start() {
        CreateForms();
        Form1->SetDialogs(&Answers);
        Form1->resize(1000, 700);
        // The first start asks for the settings: closed unanswered.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QApplication::activeModalWidget() == Form5)
                Form5->reject();
        });
        closer.start(1);
        Form1->show();
        while (!Form1->Started())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    static void Stop() {
        DestroyForms();
        CurrentSampleList = nullptr;
    }

    GeneratedInstrument Instrument;
    InstrumentFolder Folder;
    ScriptedDialogs Answers;
};

using Clock = std::chrono::steady_clock;
double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// File > Open in a window just started, step by step as the window takes them: the file read,
// parsed, its samples located, the first refresh of the view and its first paint. Each step is
// a counter (ms).
void Open(benchmark::State& state) {
    Window window(static_cast<int>(state.range(0)));
    double steps[5] = {};
    for (auto _ : state) {
        state.PauseTiming();
        window.Restart();
        Form1->ReplaceDocument();
        SfzInstrument& document = *Form1->CurrentDocument();
        document.ShortName = "window.sfz";
        document.FullPath = window.File();
        document.HasFile = 1;
        for (const char* name : {"sample", "lokey", "hikey"})
            document.HeadRegion->SetOpcode(name, "");
        state.ResumeTiming();
        const auto start = Clock::now();
        SfzFileText text;
        std::string reason;
        ReadSfzFileText(window.File(), text, reason);
        const auto read = Clock::now();
        ReadPreparedSfzText(&document, std::move(text), false, Form1->GetDialogs());
        UndoClear(&document.Journal);
        const auto parsed = Clock::now();
        document.UpdateSampleList();
        const auto located = Clock::now();
        document.SelectRegions(nullptr, 0, false);
        Form1->RefreshView();
        const auto refreshed = Clock::now();
        Window::Paint();
        const auto painted = Clock::now();
        const Clock::time_point marks[] = {start, read, parsed, located, refreshed, painted};
        for (int k = 0; k < 5; ++k)
            steps[k] += Milliseconds(marks[k], marks[k + 1]);
    }
    const char* const names[] = {"read", "parse", "samples", "refresh", "paint"};
    for (int k = 0; k < 5; ++k)
        state.counters[names[k]] = steps[k] / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The whole of File > Open through the window's own function, and the first paint, in a window
// just started.
void OpenDocument(benchmark::State& state) {
    Window window(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        window.Restart();
        state.ResumeTiming();
        window.Open();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One function for profilers to single out (callgrind --toggle-collect='*RefreshAndPaint*').
[[gnu::noinline]] void RefreshAndPaint() {
    Form1->RefreshView();
    Window::Paint();
}

// A later refresh, as after a sort or a structural change, and the paint after it.
void Refresh(benchmark::State& state) {
    Window window(static_cast<int>(state.range(0)));
    window.Open();
    for (auto _ : state)
        RefreshAndPaint();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The cell of a row near the top typed into (callgrind --toggle-collect='*EditCell*').
[[gnu::noinline]] void EditCell(GridView& view, int col, int n) {
    view.MoveCursor(col, 1 + n % 20);
    view.ShowEditor();
    view.CellEditor()->setText(QString::number(n % 50 - 25));
    view.HideEditor();
    QCoreApplication::processEvents(); // paints what the edit changed
}

// One cell typed and committed as the user does it (cursor, editor, Return) and the paint that
// follows. Its cost must not grow with the instrument.
void CellEdit(benchmark::State& state) {
    Window window(static_cast<int>(state.range(0)));
    window.Open();
    GridView& view = RegionView();
    const int col = FindParamDef("tune")->Column;
    int n = 0;
    for (auto _ : state)
        EditCell(view, col, n++);
}

// Ctrl+S: the save as the window does it, the file written.
void Save(benchmark::State& state) {
    Window window(static_cast<int>(state.range(0)));
    window.Open();
    for (auto _ : state)
        Form1->Save1Click();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The resident size of the process, in bytes.
double ResidentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// What an open instrument holds in memory: the resident size of the window with it open and
// painted, less that of the window just started, over the regions (counter bytes_per_region).
// Once, in a process that has opened nothing before.
void Memory(benchmark::State& state) {
    Window window(static_cast<int>(state.range(0)));
    double perRegion = 0;
    for (auto _ : state) {
        const double empty = ResidentBytes();
        window.Open();
        perRegion = (ResidentBytes() - empty) / static_cast<double>(state.range(0));
    }
    state.counters["bytes_per_region"] = perRegion;
}

} // namespace

BENCHMARK(Open)->ArgName("regions")->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(
    benchmark::kMillisecond);
BENCHMARK(OpenDocument)->ArgName("regions")->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(Refresh)->ArgName("regions")->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(
    benchmark::kMillisecond);
BENCHMARK(CellEdit)
    ->ArgName("regions")
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->ArgName("regions")->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(
    benchmark::kMillisecond);
BENCHMARK(Memory)->ArgName("regions")->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
