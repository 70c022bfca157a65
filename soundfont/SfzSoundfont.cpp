/*
 * Reads a SoundFont bank by walking its RIFF chunks and decoding the ones the mode asks for into
 * member tables and texts. Walk finds the chunks and passes their data to HandleChunk, except for
 * "smpl", which it treats itself. Once a walk has run to its end, Finish lists the presets or
 * starts the conversion from those members. The version read from "ifil" decides whether sample
 * data counts as compressed, so that chunk has to come before "smpl". In Convert mode the sample
 * headers go through SamplePass as soon as they are decoded.
 */
#include "soundfont/SfzSoundfont.h"

#include "platform/core/LogPane.h"
#include "platform/core/RiffFile.h"
#include "platform/core/StringList.h"
#include "soundfont/SoundfontChunkIds.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Entry 0 holds the RIFF form itself, which leaves room for 29 nested lists.
constexpr int ChunkStackSize = 30;
constexpr const char* CrLf = "\r\n";

void Log(LogPane* log, const std::string& line) {
    if (log)
        log->Add(line);
}

uint16_t Le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Each byte is widened to unsigned before its shift, so a high top byte is not shifted into the
// sign bit of an int.
uint32_t Le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A fixed-size name field: up to its first zero byte.
std::string FieldText(const unsigned char* p, size_t size) {
    size_t n = 0;
    while (n < size && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

std::string ChunkText(const std::vector<unsigned char>& data) {
    return FieldText(data.data(), data.size());
}

// The major number comes first: the bytes 02 00 01 00 give "2.1".
std::string VersionText(const std::vector<unsigned char>& data) {
    if (data.size() < 4)
        return "0.0";
    return std::to_string(Le16(data.data())) + "." + std::to_string(Le16(data.data() + 2));
}

// Decodes whole records of the chunk with read(record bytes) and returns the counted number.
template <class Record, class Decode>
int32_t CopyTable(const std::vector<unsigned char>& data, size_t recordSize,
                  std::vector<Record>& table, Decode decode) {
    // An incomplete record at the end is dropped by the division. A 114-byte chunk of 38-byte
    // records fills the table with 3 entries and returns 2: the terminal record stays readable at
    // index count but is not counted.
    size_t records = data.size() / recordSize;
    table.clear();
    table.reserve(records);
    for (size_t i = 0; i < records; ++i)
        table.push_back(decode(data.data() + i * recordSize));
    return records > 0 ? static_cast<int32_t>(records - 1) : 0;
}

// Bag records take 4 bytes; the second 16-bit field, the modulator index, is not kept.
Sf2Bag DecodeBag(const unsigned char* p) {
    return {Le16(p)};
}

Sf2GeneratorRecord DecodeGenerator(const unsigned char* p) {
    return {Le16(p), Le16(p + 2)};
}

// Only the first 26 of the record's 38 bytes are used.
Sf2PresetHeader DecodePreset(const unsigned char* p) {
    return {FieldText(p, 20), Le16(p + 20), Le16(p + 22), Le16(p + 24)};
}

Sf2InstrumentHeader DecodeInstrument(const unsigned char* p) {
    return {FieldText(p, 20), Le16(p + 20)};
}

// Positions are unsigned in the file, so values from 2^31 upwards turn negative here. Code that
// subtracts them should go through Diff.
Sf2SampleHeader DecodeSample(const unsigned char* p) {
    Sf2SampleHeader h;
    h.Name = FieldText(p, 20);
    h.Start = static_cast<int32_t>(Le32(p + 20));
    h.End = static_cast<int32_t>(Le32(p + 24));
    h.StartLoop = static_cast<int32_t>(Le32(p + 28));
    h.EndLoop = static_cast<int32_t>(Le32(p + 32));
    h.SampleRate = static_cast<int32_t>(Le32(p + 36));
    h.OriginalPitch = p[40];
    h.PitchCorrection = static_cast<int8_t>(p[41]);
    h.SampleLink = Le16(p + 42);
    h.SampleType = Le16(p + 44);
    return h;
}

bool EndsWith(const std::string& text, const char* tail) {
    size_t n = std::char_traits<char>::length(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Differences of the header's fields, taken modulo 2^32 as the file's 32-bit values wrap.
int32_t Diff(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Compares lengths and loop positions relative to each sample's own start, since the two halves
// lie at different places: 1000 to 5000 matches 6000 to 10000. Names and types are left out on
// purpose of the comparison, so SamplePass can change them before the other half is examined.
bool PairMatches(const Sf2SampleHeader& a, const Sf2SampleHeader& b) {
    return Diff(a.End, a.Start) == Diff(b.End, b.Start) &&
           Diff(a.StartLoop, a.Start) == Diff(b.StartLoop, b.Start) &&
           Diff(a.EndLoop, a.Start) == Diff(b.EndLoop, b.Start) && a.SampleRate == b.SampleRate &&
           a.OriginalPitch == b.OriginalPitch && a.PitchCorrection == b.PitchCorrection;
}

} // namespace

void SfzSoundfont::ReadSoundfont(const std::string& path, const std::string& presetName,
                                 SfzInstrument* target, StringList* list, LogPane* log,
                                 void* buffer, int32_t byteCount, int64_t offset, int mode) {
    if (mode == List && list)
        list->Clear();
    RiffFileSource file;
    if (!file.Open(path))
        return;
    bool complete = Walk(file, log, buffer, byteCount, offset, mode);
    if (!file.Close())
        Log(log, "Failed to close input");
    // The conversion and the listing work from the decoded members, so the file can already be
    // closed. A walk that failed midway skips them and leaves target alone.
    if (complete)
        Finish(path, presetName, target, list, mode);
}

void SfzSoundfont::ReadSoundfont(RiffSource& source, const std::string& path,
                                 const std::string& presetName, SfzInstrument* target,
                                 StringList* list, LogPane* log, void* buffer, int32_t byteCount,
                                 int64_t offset, int mode) {
    if (mode == List && list)
        list->Clear();
    if (Walk(source, log, buffer, byteCount, offset, mode))
        Finish(path, presetName, target, list, mode);
}

// What follows a walk that ran to its end: the listing or the conversion.
void SfzSoundfont::Finish(const std::string& path, const std::string& presetName,
                          SfzInstrument* target, StringList* list, int mode) {
    if (mode == List && list)
        ListPresets(*list);
    if (mode == Convert && target)
        ConvertMatchingPresets(path, presetName, *target);
}

// Walks the chunks of the bank; true when the walk ran to its end.
bool SfzSoundfont::Walk(RiffSource& source, LogPane* log, void* buffer, int32_t byteCount,
                        int64_t offset, int mode) {
    CurrentLog = log;
    // These describe the current walk only. InfoText is not cleared here and grows with each
    // Convert walk, so a reader serves one operation. SamplesOffset and SamplesSize keep old
    // values and count only while SamplesFound is true.
    VersionMajor = VersionMinor = 0;
    CompressedSamples = false;
    SamplesFound = false;
    RiffReader reader(source);
    RiffChunk stack[ChunkStackSize];
    if (!reader.Descend(stack[0], nullptr) || stack[0].Id != SoundfontChunkIds[ChunkRiff] ||
        stack[0].FormType != SoundfontChunkIds[ChunkSfbk])
        return false;
    int depth = 0;
    for (;;) {
        RiffChunk chunk;
        // When the current list has no further chunk, the walk steps back to its parent; at depth
        // 0 the whole form is done.
        if (!reader.Descend(chunk, &stack[depth])) {
            if (depth == 0)
                break;
            reader.Ascend(stack[depth]);
            --depth;
            continue;
        }
        int code = SoundfontChunkIndex(chunk.Id);
        if (code == ChunkList) {
            if (depth + 1 < ChunkStackSize)
                stack[++depth] = chunk;
            else
                reader.Ascend(chunk); // nested too deep: skipped whole
            continue;
        }
        if (code == ChunkSmpl) {
            // Listing and conversion pass over the sample data without loading it into memory.
            if (mode != SampleBytes && mode != LocateSamples) {
                reader.Ascend(chunk);
                continue;
            }
            SamplesFound = true;
            SamplesOffset = chunk.DataOffset;
            SamplesSize = chunk.Available();
            // Returning true with CompressedSamples set tells the caller that the walk succeeded
            // but buffer was not filled.
            if (VersionMajor >= 3) {
                CompressedSamples = true;
                return true;
            }
            if (mode == LocateSamples)
                return true;
            if (offset > 0)
                reader.Skip(chunk, static_cast<uint64_t>(offset));
            // A null buffer or a byteCount of 0 or less leaves got at 0 and so ends in the EOF
            // message below.
            int64_t got = byteCount > 0 && buffer
                              ? reader.Read(chunk, buffer, static_cast<size_t>(byteCount))
                              : 0;
            if (got < 0) {
                Log(log, "Failed to read sample");
                return false;
            }
            if (got == 0) {
                Log(log, "Failed to read sample - EOF");
                return false;
            }
            return true; // nothing after the sample data matters to this mode
        }
        // The data is never larger than what the file holds; a chunk that claims more is a
        // failed read.
        std::vector<unsigned char> data(chunk.Available());
        int64_t got = reader.Read(chunk, data.data(), data.size());
        // Available is already cut to what the file holds, so the size comparison alone would miss
        // a chunk that claims more. Returning false keeps Finish from working on partly read
        // tables.
        if (got != static_cast<int64_t>(data.size()) || chunk.Truncated()) {
            Log(log, "Failed to read data");
            return false;
        }
        HandleChunk(code, data, mode);
        // A failed Ascend ends the loop like the normal end: Walk still returns true with the
        // chunks handled so far.
        if (!reader.Ascend(chunk))
            break;
    }
    reader.Ascend(stack[0]);
    return true;
}

void SfzSoundfont::HandleChunk(int chunk, const std::vector<unsigned char>& data, int mode) {
    // Done in every mode, because Walk tests the major version when it reaches the sample data.
    if (chunk == ChunkIfil && data.size() >= 4) {
        VersionMajor = Le16(data.data());
        VersionMinor = Le16(data.data() + 2);
    }
    if (mode == Convert) {
        std::string text = ChunkText(data);
        // With evenWhenEmpty set, the prefix is written even if the chunk has no text; of the
        // chunks below, only the creation date uses this.
        auto addLine = [&](const std::string& prefix, bool evenWhenEmpty) {
            if (evenWhenEmpty || !text.empty())
                InfoText += prefix + text + CrLf;
        };
        switch (chunk) {
        case ChunkIfil:
            InfoText += "SoundFont version " + VersionText(data) + CrLf;
            return;
        case ChunkIver:
            InfoText += "ROM version " + VersionText(data) + CrLf;
            return;
        case ChunkInam:
            if (!text.empty())
                BankName = text;
            return;
        case ChunkIsng:
        case ChunkIrom:
        case ChunkIcmt:
            addLine("", false);
            return;
        case ChunkIcrd:
            addLine("Created ", true);
            return;
        case ChunkIeng:
            addLine("By ", false);
            return;
        case ChunkIprd:
            addLine("For ", false);
            return;
        case ChunkIcop:
            addLine("Copyright ", false);
            return;
        case ChunkIsft:
            addLine("Using ", false);
            return;
        default:
            // Table chunks reach the switches below through this case.
            break;
        }
    }
    // The two sample data modes need nothing beyond the version.
    if (mode != Convert && mode != List)
        return;
    switch (chunk) {
    case ChunkPhdr:
        PresetCount = CopyTable(data, 38, PresetHeaders, DecodePreset);
        return;
    case ChunkPbag:
        PresetBagCount = CopyTable(data, 4, PresetBags, DecodeBag);
        return;
    default:
        break;
    }
    if (mode != Convert)
        return;
    switch (chunk) {
    case ChunkPgen:
        PresetGeneratorCount = CopyTable(data, 4, PresetGenerators, DecodeGenerator);
        return;
    case ChunkInst:
        InstrumentCount = CopyTable(data, 22, InstrumentHeaders, DecodeInstrument);
        return;
    case ChunkIbag:
        InstrumentBagCount = CopyTable(data, 4, InstrumentBags, DecodeBag);
        return;
    case ChunkIgen:
        InstrumentGeneratorCount = CopyTable(data, 4, InstrumentGenerators, DecodeGenerator);
        return;
    case ChunkShdr:
        SampleCount = CopyTable(data, 46, SampleHeaders, DecodeSample);
        // Has to follow the decoding directly, as it works on SampleHeaders and SampleCount.
        SamplePass();
        return;
    default:
        return;
    }
}

// Marks matched stereo halves, strips their side suffixes and makes repeated names distinct.
// Headers 4 "Piano_L" and 5 "Piano_R", if they match, become "Piano" and "Piano5": the suffixes go
// first, then the second name is found in seen and gets its index.
void SfzSoundfont::SamplePass() {
    std::unordered_set<std::string> seen;
    seen.reserve(static_cast<size_t>(SampleCount));
    Usage.assign(static_cast<size_t>(SampleCount), 0);
    for (int32_t i = 0; i < SampleCount; ++i) {
        Sf2SampleHeader& h = SampleHeaders[i];
        if (h.SampleType == SampleRight || h.SampleType == SampleLeft) {
            int32_t j = h.SampleLink;
            // The link is 16-bit unsigned and cannot be negative; the upper test keeps out the
            // terminal record. Each half is judged through its own link, and an unmatched one
            // keeps its type and name.
            if (j < SampleCount && PairMatches(h, SampleHeaders[j])) {
                h.SampleType = h.SampleType == SampleLeft ? SampleStereoLeft : SampleStereoRight;
                if (h.Name.size() > 3 && (EndsWith(h.Name, "(L)") || EndsWith(h.Name, "(R)")))
                    h.Name.resize(h.Name.size() - 3);
                else if (EndsWith(h.Name, "_L") || EndsWith(h.Name, "_R"))
                    h.Name.resize(h.Name.size() - 2);
            }
        }
        // Below 10000 the index has at most 4 digits, and names of 16 or more characters lose 4
        // first, so a name of up to 20 characters never grows past 20.
        if (i < 10000 && seen.count(h.Name) != 0) {
            if (h.Name.size() >= 16)
                h.Name.resize(h.Name.size() - 4);
            h.Name += std::to_string(i);
        }
        seen.insert(h.Name);
    }
}

std::vector<std::string> SfzSoundfont::PresetNamesInOrder() const {
    std::vector<int32_t> order(static_cast<size_t>(PresetCount));
    for (int32_t k = 0; k < PresetCount; ++k)
        order[k] = k;
    // Bank 0 preset 127 gives 127 and bank 1 preset 0 gives 256, so banks stay in sequence.
    auto key = [this](int32_t k) {
        return static_cast<int64_t>(PresetHeaders[k].Bank) * 256 + PresetHeaders[k].Preset;
    };
    // Sorts indices rather than the headers, whose file order the bag lookups depend on; the
    // stable sort keeps that order among equal keys.
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return key(a) < key(b); });
    std::vector<std::string> names;
    names.reserve(order.size());
    for (int32_t k : order)
        names.push_back(PresetHeaders[k].Name);
    return names;
}

void SfzSoundfont::ListPresets(StringList& list) const {
    for (const std::string& name : PresetNamesInOrder())
        list.Add(name);
}

std::string SfzSoundfont::MakeWavName(const std::string& name) {
    // Spaces, slashes, backslashes, colons and non-ASCII bytes are absent, so the result holds no
    // path separator: "Grand Piano/C4" becomes "GrandPianoC4.wav". Different names can end up
    // equal, as "A B" and "AB" do, and a name with no allowed character gives just ".wav".
    static constexpr std::string_view Allowed =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$%'`-@{}~!#()&_^+,.=[]";
    std::string result;
    for (char c : name)
        if (Allowed.find(c) != std::string_view::npos)
            result += c;
    return result + ".wav";
}
