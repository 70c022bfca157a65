#pragma once

#include "BankBuilder.h"

#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzRegion.h"
#include "platform/core/LogPane.h"
#include "platform/core/RiffFile.h"
#include "soundfont/Sf2Generators.h"
#include "soundfont/SfzSoundfont.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Tests that convert: a fresh catalogue, note values shown as numbers.
class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearOpcodeCatalogue();
        BuildOpcodeCatalogue();
        NoteDisplayMode = 0;
    }
    void TearDown() override {
        CurrentSampleList = nullptr;
        ClearOpcodeCatalogue();
    }
};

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

// The listed sample entries of a document in chain order.
inline std::vector<SfzSample*> Entries(const SfzInstrument& document) {
    std::vector<SfzSample*> entries;
    for (SfzSample* e = document.SampleChain; e != nullptr; e = e->Next)
        if (e->Listed)
            entries.push_back(e);
    return entries;
}
