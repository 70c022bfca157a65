#pragma once

#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"
#include "model/SfzRegion.h"
#include "model/SfzSample.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Text.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// Answers every message box with its first button and records the texts.
class RecordingDialogs : public Dialogs {
public:
    DialogResult Message(DialogKind, const std::string& text, DialogButtons buttons) override {
        Messages.push_back(text);
        return buttons == DialogButtons::YesNo || buttons == DialogButtons::YesNoCancel
                   ? DialogResult::Yes
                   : DialogResult::Ok;
    }
    bool OpenFiles(const FileDialogRequest&, std::vector<std::string>&) override { return false; }
    bool SaveFile(const FileDialogRequest&, std::string&) override { return false; }

    std::vector<std::string> Messages;
};

// Every test starts from a freshly built catalogue, note names shown as numbers, and a scratch
// folder of its own.
class ReaderTest : public testing::Test {
protected:
    void SetUp() override {
        ClearOpcodeCatalogue();
        BuildOpcodeCatalogue();
        NoteDisplayMode = 0;
    }
    void TearDown() override { ClearOpcodeCatalogue(); }

    std::string Path(const std::string& name) const { return (Folder / name).string(); }
    std::string WriteBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // A document read from pasted text, with rows numbered in chain order.
    static std::unique_ptr<SfzInstrument> Read(std::string_view text) {
        auto document = std::make_unique<SfzInstrument>();
        ParseStream(document.get(), text);
        document->SortRegions();
        return document;
    }

    // The written values of every active region in chain order, in catalogue order, one line
    // per region, then the region comment on a line of its own when it has one.
    static std::string Dump(SfzInstrument& document, bool comments = true) {
        std::string dump;
        for (SfzRegion* r = document.HeadRegion->Next; r; r = r->Next) {
            if (!r->IsActive())
                continue;
            std::vector<SfzParam*> params;
            for (SfzParam* p = r->Params; p; p = p->Next)
                if (!CellIsDefault(p->Cell))
                    params.push_back(p);
            std::sort(params.begin(), params.end(),
                      [](SfzParam* a, SfzParam* b) { return a->DefIndex < b->DefIndex; });
            dump += "<region>";
            for (SfzParam* p : params)
                dump += " " + p->GetLine();
            dump += "\n";
            if (comments && !r->GetComment().empty())
                dump += "comment[" + r->GetComment() + "]\n";
        }
        return dump;
    }

    static std::string Value(SfzRegion* region, const std::string& name) {
        SfzParam* p = region->FindParam(name);
        return p ? p->GetValueText() : "<none>";
    }

    static std::vector<SfzRegion*> ActiveRegions(SfzInstrument& document) {
        std::vector<SfzRegion*> regions;
        for (SfzRegion* r = document.HeadRegion->Next; r; r = r->Next)
            if (r->IsActive())
                regions.push_back(r);
        return regions;
    }

    TempFolder Scratch;
    const std::filesystem::path Folder{Scratch.Path};
};
