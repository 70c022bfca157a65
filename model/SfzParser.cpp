#include "model/SfzParser.h"

#include "model/SfzDirectives.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzRegion.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Text.h"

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
    : Log(logPane), Head(document->HeadRegion), GroupTemplate(NewTemplate()), Document(document),
      Journalled(journalled) {}

SfzParser::~SfzParser() = default;

void SfzParser::HandleToken(int type, std::string_view text) {
    switch (type) {
    case SfzTokenName:
        CurrentName.assign(TrimView(text));
        break;
    case SfzTokenValue: {
        if (!Target || CurrentName.empty())
            break;
        // A view of the scanner's text, which stays put while the token is handled.
        const std::string_view value = TrimView(text);
        int alias = OpcodeAliases.IndexOf(CurrentName);
        if (alias < 0) {
            SetValue(CurrentName, value);
            break;
        }
        // Every entry of the alias, in list order ("key" sets lokey, hikey, pitch_keycenter).
        for (; alias < OpcodeAliases.Count(); ++alias)
            if (SameTextBlind(OpcodeAliases[alias], CurrentName))
                SetValue(OpcodeAliases.Objects(alias)->As<const char>(), value);
        break;
    }
    case SfzTokenHeader:
        EndRegion();
        if (text == "<region>") {
            SfzRegion* region = Document->AddRegion();
            if (!Journalled)
                region->Journal = nullptr; // until the region ends
            BeginReading(region);
            region->CopyParamsFrom(*GroupTemplate);
            Target = region;
        } else if (text == "<group>") {
            GroupTemplate = NewTemplate();
            Target = GroupTemplate.get();
        } else if (Target) {
            BeginReading(Target); // the tokens after an ignored header still go to it
        }
        break;
    case SfzTokenComment: {
        std::string line = Trim(text);
        if (line.starts_with("//@")) {
            const size_t equals = line.find('=');
            if (equals != std::string::npos && equals > 3)
                Document->Properties.Add(line.substr(3, equals - 3) + "=" +
                                         line.substr(equals + 1, MaxPropertyValue));
            line.clear();
        }
        // Comments in a group block belong to the template, which keeps none.
        if (Target == GroupTemplate.get())
            break;
        // A region's comment lines are gathered and set once when the region ends, so that
        // many lines cost linear time.
        PendingComment += WithoutMarker(line);
        PendingComment += "\r\n";
        break;
    }
    default:
        break;
    }
}

void SfzParser::Finish() {
    EndRegion();
}

void SfzParser::SetValue(std::string_view name, std::string_view text) {
    Target->SetOpcode(name, text);
}

void SfzParser::EndRegion() {
    SfzRegion* owner = Target ? Target : Head;
    if (!PendingComment.empty()) {
        owner->SetComment(owner->GetComment() + PendingComment);
        PendingComment.clear();
    }
    if (Target) {
        Target->SuspendLimits = 0;
        Target->FinishReading();
        if (Target != GroupTemplate.get())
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
                         LogPane* logPane, const std::string& path) {
    SfzExpandedText expanded = RunSfzDirectives(std::move(text.Text), path,
                                                path.empty() ? "" : SfzFolderOf(path), logPane);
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
