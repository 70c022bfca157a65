#pragma once

#include "BankBuilder.h"
#include "ConvertedDocument.h"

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
