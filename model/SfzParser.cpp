#include "model/SfzParser.h"

#include "model/SfzDirectives.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzRegion.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Text.h"

#include <algorithm>

int ScanEndCount = 0;
SfzParser* CurrentParser = nullptr;

namespace {

constexpr size_t MaxPropertyValue = 9999;

SfzScanner& Scanner() {
    static SfzScanner scanner;
    return scanner;
}

// A comment loses its leading run of "/", the comment marker; other slashes are text.
std::string_view WithoutMarker(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == '/')
        ++i;
    return text.substr(i);
}

// Values are taken as read, and limits and range partners are brought up to date once, when
// the region ends.
void BeginReading(SfzRegion* region) {
    region->BeginReading();
    region->SuspendLimits = 1;
}

// The group template keeps no journal.
std::unique_ptr<SfzRegion> NewTemplate() {
    auto region = std::make_unique<SfzRegion>(static_cast<UndoJournal*>(nullptr));
    BeginReading(region.get());
    return region;
}

bool SameTextBlind(std::string_view a, std::string_view b) {
    return CompareTextBlind(a, b) == 0;
}

// A default_path as it is put before sample names: "/" between folders and at the end.
std::string DefaultPathOf(std::string_view value) {
    std::string path = Trim(value);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

} // namespace

void ScanSetInput(std::string text) {
    Scanner().SetInput(std::move(text));
}

int ScanNextToken() {
    std::string_view token;
    for (;;) {
        const int type = Scanner().Next(token);
        if (type != SfzTokenEnd) {
            ParserCallback(type, token);
            return type;
        }
        if (ScanEndOfInput())
            return SfzTokenEnd;
    }
}

bool ScanEndOfInput() {
    return --ScanEndCount <= 0;
}

void ParserCallback(int type, std::string_view text) {
    if (CurrentParser)
        CurrentParser->HandleToken(type, text);
}

SfzParser::SfzParser(LogPane* logPane, SfzInstrument* document, bool journalled)
    : Log(logPane), Head(document->HeadRegion), Document(document), Journalled(journalled) {
    for (std::unique_ptr<SfzRegion>& level : Templates)
        level = NewTemplate();
}

SfzParser::~SfzParser() = default;

void SfzParser::HandleToken(int type, std::string_view text) {
    switch (type) {
    case SfzTokenName:
        CurrentName.assign(TrimView(text));
        break;
    case SfzTokenValue: {
        if (Kind == TargetKind::None || CurrentName.empty())
            break;
        // A view of the scanner's text, which stays put while the token is handled.
        const std::string_view value = TrimView(text);
        if (Kind == TargetKind::Control || Kind == TargetKind::Kept) {
            KeepValue(value);
            break;
        }
        const NameMeaning& meaning = MeaningOf(CurrentName);
        if (meaning.Alias < 0) {
            SetValue(CurrentName, meaning.Def, value);
            break;
        }
        // Every entry of the alias, in list order ("key" sets lokey, hikey, pitch_keycenter).
        for (int alias = meaning.Alias; alias < OpcodeAliases.Count(); ++alias)
            if (SameTextBlind(OpcodeAliases[alias], CurrentName)) {
                const char* name = OpcodeAliases.Objects(alias)->As<const char>();
                SetValue(name, LookupDef(name), value);
            }
        break;
    }
    case SfzTokenHeader:
        Header(text);
        break;
    case SfzTokenComment:
        Comment(text);
        break;
    default:
        break;
    }
}

void SfzParser::KeepValue(std::string_view value) {
    if (Kind == TargetKind::Control && CurrentName == "default_path")
        DefaultPath = DefaultPathOf(value);
    else if (value.empty())
        return; // nothing to write back
    else if (Kind == TargetKind::Control)
        Document->ControlLines.push_back(CurrentName + "=" + std::string(value));
    else
        Document->KeptBlocks.back().Lines.push_back(CurrentName + "=" + std::string(value));
}

void SfzParser::Header(std::string_view header) {
    EndRegion();
    if (header == "<region>") {
        StartRegion();
    } else if (header == "<group>") {
        StartTemplate(Group);
    } else if (header == "<master>") {
        StartTemplate(Master);
    } else if (header == "<global>") {
        StartTemplate(Global);
    } else {
        Target = nullptr;
        Kind = header == "<control>" ? TargetKind::Control : TargetKind::Kept;
        if (Kind == TargetKind::Kept)
            Document->KeptBlocks.push_back({std::string(header), {}});
    }
}

void SfzParser::Comment(std::string_view text) {
    std::string line = Trim(text);
    if (line.starts_with("//@")) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos && equals > 3)
            Document->Properties.Add(line.substr(3, equals - 3) + "=" +
                                     line.substr(equals + 1, MaxPropertyValue));
        line.clear();
    }
    const std::string_view body = WithoutMarker(line);
    if (!body.empty() && body.find_first_not_of('=') == std::string_view::npos)
        return; // the separator line before a written group
    // Comment lines are gathered and set once when their region ends, so that many lines cost
    // linear time; those after a template or a kept block wait for the next region.
    PendingComment += body;
    PendingComment += "\r\n";
}

void SfzParser::Finish() {
    EndRegion();
    // Comments after the last region's blocks stay with that region.
    SfzRegion* owner = LastRegion ? LastRegion : Head;
    if (!PendingComment.empty())
        owner->SetComment(owner->GetComment() + PendingComment);
    PendingComment.clear();
}

namespace {
// Names cached a scan: an instrument uses a few hundred.
constexpr size_t MaxMeanings = 4096;
} // namespace

const SfzParser::NameMeaning& SfzParser::MeaningOf(const std::string& name) {
    // The alias list and the defs found for names stay as they are while a scan runs.
    auto found = Meanings.find(name);
    if (found != Meanings.end())
        return found->second;
    Uncached.Alias = OpcodeAliases.IndexOf(name);
    Uncached.Def = Uncached.Alias < 0 ? LookupDef(name) : nullptr; // an alias is no opcode
    // A text of thousands of distinct names (as fuzzing makes them) would only fill the cache.
    if (Meanings.size() >= MaxMeanings)
        return Uncached;
    return Meanings.emplace(name, Uncached).first->second;
}

// As SfzRegion::SetOpcode with the def of the name.
void SfzParser::SetValue(std::string_view name, SfzParamDef* def, std::string_view text) {
    if (DefaultPath.empty() || name != "sample" || text.empty() || text[0] == '/' ||
        text[0] == '\\')
        Target->GetOrAddParam(def)->SetText(text);
    else
        Target->GetOrAddParam(def)->SetText(DefaultPath + std::string(text));
}

void SfzParser::StartRegion() {
    SfzRegion* region = Document->AddRegion();
    if (!Journalled)
        region->Journal = nullptr; // until the region ends
    BeginReading(region);
    // The three levels in order, merged once for all the regions that follow them.
    const SfzRegion* values = Templates[Group].get();
    if (Templates[Global]->Params || Templates[Master]->Params) {
        if (MergedStale) {
            Merged = NewTemplate();
            for (const std::unique_ptr<SfzRegion>& level : Templates)
                Merged->CopyParamsFrom(*level);
            MergedStale = false;
        }
        values = Merged.get();
    }
    region->CopyParamsFrom(*values);
    Target = region;
    Kind = TargetKind::Region;
    LastRegion = region;
}

void SfzParser::StartTemplate(int level) {
    for (int emptied = level; emptied < Levels; ++emptied)
        Templates[emptied] = NewTemplate();
    Target = Templates[level].get();
    Kind = TargetKind::Template;
    MergedStale = true;
}

void SfzParser::EndRegion() {
    if (Kind == TargetKind::None || Kind == TargetKind::Region) {
        SfzRegion* owner = Target ? Target : Head;
        if (!PendingComment.empty()) {
            owner->SetComment(owner->GetComment() + PendingComment);
            PendingComment.clear();
        }
    }
    if (Target) {
        Target->SuspendLimits = 0;
        Target->FinishReading();
        if (Kind == TargetKind::Region)
            Target->Journal = &Document->Journal;
    }
}

namespace {

// Runs one complete scan of prepared text with a parser of its own.
void Scan(SfzInstrument* document, std::string text, int ends, LogPane* logPane, bool journalled) {
    ScanEndCount = ends;
    SfzParser parser(logPane, document, journalled);
    CurrentParser = &parser;
    ScanSetInput(std::move(text));
    while (ScanNextToken() != SfzTokenEnd) {
    }
    parser.Finish();
    CurrentParser = nullptr;
}

} // namespace

void ParseStream(SfzInstrument* document, std::string_view text, LogPane* logPane) {
    Scan(document, PrepareSfzStreamText(text), 1, logPane, true);
}

bool ReadPreparedSfzText(SfzInstrument* document, SfzFileText text, bool quiet, Dialogs* dialogs,
                         LogPane* logPane, const std::string& path, size_t limit) {
    SfzExpandedText expanded = RunSfzDirectives(
        std::move(text.Text), path, path.empty() ? "" : SfzFolderOf(path), logPane, limit);
    document->ReadFromSeveralFiles = expanded.Included;
    const bool valid = text.Valid && expanded.Valid;
    if (!valid) {
        if (!quiet && dialogs)
            dialogs->Message(DialogKind::Plain, "Not a valid sfz file", DialogButtons::Ok);
        document->HasFile = 0;
        document->FullPath.clear();
    }
    Scan(document, std::move(expanded.Text), 2, logPane, false);
    if (!valid && document->CountRegions() == 0)
        document->AddRegion();
    return valid;
}

SfzReadResult ReadSfzFile(SfzInstrument* document, const std::string& path, bool quiet,
                          Dialogs* dialogs, LogPane* logPane) {
    SfzReadResult result;
    SfzFileText text;
    result.Opened = ReadSfzFileText(path, text, result.Reason);
    result.Valid = ReadPreparedSfzText(document, std::move(text), quiet, dialogs, logPane, path);
    return result;
}
