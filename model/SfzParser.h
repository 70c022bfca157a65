#pragma once

#include "model/SfzDirectives.h"
#include "model/SfzScanner.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class Dialogs;
class LogPane;
class SfzInstrument;
class SfzParamDef;
class SfzRegion;

// Applies scanned tokens to a document: regions after "<region>", aliases expanded, comments and
// "//@" property lines. "<global>", "<master>" and "<group>" are three template levels whose
// values every later region copies, in that order. "<control>" gives the document's control
// lines and the default_path put before later sample names; any other header starts a block
// that is kept as read. One parser per scan.
//
// Values are taken as read: a region's values are not clamped while it is read, and its limits
// and range partners are brought up to date once the region ends (at the next header or at the
// end of the scan), so values beyond their limits survive a load and a save.
class SfzParser {
public:
    // A parser that does not journal leaves only the creation of each region in the document's
    // journal, for a load that clears the journal afterwards.
    SfzParser(LogPane* logPane, SfzInstrument* document, bool journalled = true);
    ~SfzParser();
    SfzParser(const SfzParser&) = delete;
    SfzParser& operator=(const SfzParser&) = delete;

    void HandleToken(int type, std::string_view text);
    // Ends the region being read; called once the scan has ended.
    void Finish();

private:
    // What the values after the last header go to.
    enum class TargetKind { None, Region, Template, Control, Kept };
    enum Level { Global, Master, Group, Levels };

    void Header(std::string_view header);
    void KeepValue(std::string_view value); // of "<control>" or a kept block
    void Comment(std::string_view text);
    // What a name read stands for, found once a scan: an alias (its first entry in the alias
    // list), or else the def it sets.
    struct NameMeaning {
        int Alias = -1;
        SfzParamDef* Def = nullptr;
    };
    const NameMeaning& MeaningOf(const std::string& name);
    void SetValue(std::string_view name, SfzParamDef* def, std::string_view text);
    void StartRegion();
    void StartTemplate(int level);
    void EndRegion();

    [[maybe_unused]] LogPane* Log; // the parser writes nothing to it
    TargetKind Kind = TargetKind::None;
    SfzRegion* Target = nullptr; // the region or template of the values
    SfzRegion* LastRegion = nullptr;
    std::string CurrentName;
    std::string PendingComment; // comment lines for the next region (or the head) not yet set
    std::string DefaultPath;    // from "<control>", "/" at its end; empty for none
    SfzRegion* Head;
    std::unique_ptr<SfzRegion> Templates[Levels];
    std::unique_ptr<SfzRegion> Merged; // the levels' values as a region copies them
    bool MergedStale = false;
    SfzInstrument* Document;
    bool Journalled;
    std::unordered_map<std::string, NameMeaning> Meanings;
    NameMeaning Uncached; // a name's meaning once the cache is full
};

// Scanner state shared by every scan; one scan at a time, on the GUI thread.
extern int ScanEndCount;             // ends of input the scan still meets before it stops
extern SfzParser* CurrentParser;     // receives the tokens while a scan runs
void ScanSetInput(std::string text); // prepared text the next scan reads
int ScanNextToken();                 // hands the next token to ParserCallback; 0 at the end
bool ScanEndOfInput();               // true when the scan is over
void ParserCallback(int type, std::string_view text);

// Reads pasted text into the document, appending its regions (each creation journalled).
void ParseStream(SfzInstrument* document, std::string_view text, LogPane* logPane = nullptr);

struct SfzReadResult {
    bool Opened = true; // false: the file could not be read, Reason says why
    std::string Reason;
    bool Valid = true; // false: a block held a byte below 9 and the rest was not read
};

// Reads the file at path, with the files it includes, into a freshly created document; the caller
// clears its journal then,
// so values and comments are not journalled. A file that is no valid SFZ text is reported with
// "Not a valid sfz file" (not in quiet mode) and leaves the document without a file, keeping
// what its valid beginning held, or one empty region.
SfzReadResult ReadSfzFile(SfzInstrument* document, const std::string& path, bool quiet,
                          Dialogs* dialogs, LogPane* logPane = nullptr);

// The same for file text already read and prepared from the file at path, whose folder the
// "#include" lines resolve against (none when path is empty); returns whether it was valid. The
// directives make at most limit bytes of text.
bool ReadPreparedSfzText(SfzInstrument* document, SfzFileText text, bool quiet, Dialogs* dialogs,
                         LogPane* logPane = nullptr, const std::string& path = {},
                         size_t limit = SfzExpandedTextLimit);
