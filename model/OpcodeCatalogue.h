#pragma once

#include <array>

// One line given to AddParamDef: an empty Kind makes the line a section heading.
struct CatalogueLine {
    const char* Name;
    const char* Kind;
    const char* DefaultText;
    const char* MinText; // the comma-separated choices for "choice", "sample" and "string"
    const char* MaxText;
    const char* PairName;
    const char* Role;
};

struct AliasLine {
    const char* Alias;
    const char* Opcode;
};

extern const std::array<CatalogueLine, 212> CatalogueLines;
extern const std::array<AliasLine, 14> AliasLines;
extern const std::array<const char*, 12> SharpNoteClasses;
extern const std::array<const char*, 12> FlatNoteClasses;

// Fills the opcode catalogue and its side lists: text pool, sample list, note names, aliases.
// Called once, before anything looks up an opcode.
void BuildOpcodeCatalogue();
