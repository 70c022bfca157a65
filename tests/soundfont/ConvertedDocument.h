#pragma once

// SoundFont presets converted as the import does, and what tests and benchmarks read off and write
// out of the documents made.

#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzRegion.h"
#include "model/SfzSample.h"
#include "platform/core/LogPane.h"
#include "platform/core/RiffFile.h"
#include "soundfont/SfzSoundfont.h"

#include <memory>
#include <string>
#include <vector>

// Converts a preset of a bank at hand into a new document, as the import does.
inline std::unique_ptr<SfzInstrument> ConvertBank(const std::string& bytes,
                                                  const std::string& preset, LogPane& log,
                                                  const std::string& path = "/banks/Test.sf2") {
    auto document = std::make_unique<SfzInstrument>();
    CurrentSampleList = &document->SampleNames;
    SfzSoundfont bank;
    RiffMemorySource source(bytes.data(), bytes.size());
    bank.ReadSoundfont(source, path, preset, document.get(), nullptr, &log, nullptr, 0, 0,
                       SfzSoundfont::Convert);
    return document;
}

// Converts a preset of a bank file into a new document, as the import does.
inline std::unique_ptr<SfzInstrument> ConvertPreset(const std::string& bankPath,
                                                    const std::string& preset, LogPane& log) {
    auto document = std::make_unique<SfzInstrument>();
    CurrentSampleList = &document->SampleNames;
    SfzSoundfont bank;
    bank.ReadSoundfont(bankPath, preset, document.get(), nullptr, &log, nullptr, 0, 0,
                       SfzSoundfont::Convert);
    return document;
}

// A region as one line: its opcodes in list order, name=value separated by blanks.
inline std::string RegionLine(const SfzRegion& region) {
    std::string line;
    for (const SfzParam* p = region.Params; p != nullptr; p = p->Next) {
        if (!line.empty())
            line += ' ';
        line += p->GetName() + "=" + p->GetValueText();
    }
    return line;
}

// The active regions of a document, one line each.
inline std::vector<std::string> Dump(const SfzInstrument& document) {
    std::vector<std::string> lines;
    for (const SfzRegion* r = document.HeadRegion->Next; r != nullptr; r = r->Next)
        if (r->IsActive())
            lines.push_back(RegionLine(*r));
    return lines;
}

// The listed sample entries of a document in chain order.
inline std::vector<SfzSample*> Entries(const SfzInstrument& document) {
    std::vector<SfzSample*> entries;
    for (SfzSample* e = document.SampleChain; e != nullptr; e = e->Next)
        if (e->Listed)
            entries.push_back(e);
    return entries;
}

// The listed entries whose samples wait to be written out of the bank.
inline std::vector<SfzSample*> PendingEntries(const SfzInstrument& document) {
    std::vector<SfzSample*> pending;
    for (SfzSample* e : Entries(document))
        if (e->Pending == 1)
            pending.push_back(e);
    return pending;
}

// Writes the samples out in one extraction, as the editor's save does; a log for each.
inline std::vector<LogPane> ExtractTogether(const std::vector<SfzSample*>& pending) {
    std::vector<LogPane> logs(pending.size());
    SampleExtraction extraction;
    for (size_t i = 0; i < pending.size(); ++i)
        extraction.Extract(*pending[i], logs[i]);
    extraction.Finish();
    return logs;
}
