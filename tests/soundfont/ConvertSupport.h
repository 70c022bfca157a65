/*
 * Gives conversion tests a fixture that rebuilds the global opcode catalogue before each test and
 * clears it afterwards.
 */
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
        // ConvertBank and ConvertPreset aim this global at the document's own SampleNames, which
        // is gone once the test body ends.
        CurrentSampleList = nullptr;
        ClearOpcodeCatalogue();
    }
};
