/*
 * Times the main form's full refresh over a generated instrument of 10,000 or 20,000 regions.
 * Instrument builds the text, ParseStream loads it into a new document, and both the form and
 * CurrentSampleList point at that document during the run. Application must be called before
 * CreateForms, as Qt widgets need a QApplication.
 */
#include "app/Application.h"
#include "app/MainForm.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "main_window_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The environment is set before the application is constructed, since Qt picks its platform
    // plugin then. Being the earlier static, the folder is also destroyed after the application
    // and so outlives it.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", config.path().toUtf8());
    static QApplication application(argc, argv);
    return application;
}

// Regions that use 30 opcodes between them, every value different.
std::string Instrument(int regions) {
    static const char* const opcodes[] = {
        "lovel",         "hivel",        "pitch_keycenter", "tune",        "transpose",
        "volume",        "pan",          "cutoff",          "resonance",   "fil_type",
        "ampeg_delay",   "ampeg_attack", "ampeg_hold",      "ampeg_decay", "ampeg_sustain",
        "ampeg_release", "amp_veltrack", "offset",          "end",         "loop_mode",
        "loop_start",    "loop_end",     "trigger",         "group",       "off_by",
        "fileg_attack",  "fileg_release"};
    std::string text;
    for (int i = 0; i < regions; ++i) {
        text += "<region> sample=s" + std::to_string(i % 500) +
                ".wav lokey=" + std::to_string(i % 128) + " hikey=" + std::to_string(i % 128);
        for (int k = 0; k < 5; ++k) {
            // The steps 0, 7, 14, 21 and 28 differ modulo 27, so no region repeats an opcode:
            // region 0 takes entries 0, 7, 14, 21 and 1.
            const char* opcode = opcodes[(i + k * 7) % 27];
            text += std::string(" ") + opcode + "=" + std::to_string((i * 13 + k) % 100);
        }
        text += "\n";
    }
    return text;
}

// The whole rebuild after a structural change: columns, sort, grid and sample list.
void RefreshView(benchmark::State& state) {
    Application();
    CreateForms();
    Form1->resize(1000, 700);
    auto* document = new SfzInstrument;
    Form1->Document = document;
    CurrentSampleList = &document->SampleNames;
    ParseStream(document, Instrument(static_cast<int>(state.range(0))));
    document->UpdateSampleList();
    // One refresh ahead of the loop keeps first-time work out of the measurement.
    Form1->RefreshView();
    for (auto _ : state)
        Form1->RefreshView();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    DestroyForms();
    CurrentSampleList = nullptr;
}

} // namespace

BENCHMARK(RefreshView)->ArgName("regions")->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
