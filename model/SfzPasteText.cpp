/*
 * Folds the letter case of pasted text and runs its directives, as two separate steps that leave
 * the document unchanged. Folding scans a prepared copy with SfzScanner, notes the spans of the
 * sample values and lower-cases the gaps between them, so the text is split just as a real read
 * splits it. Expansion hands the text and the folder of the document's file to RunSfzDirectives.
 */
#include "model/SfzPasteText.h"

#include "model/SfzDirectives.h"
#include "model/SfzInstrument.h"
#include "model/SfzScanner.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The parser's test: the trimmed name, here compared without letter case.
bool IsSampleName(std::string_view name) {
    // Without the cast, bytes from 128 up would be negative where char is signed, and would be
    // trimmed as blanks.
    while (!name.empty() && static_cast<unsigned char>(name.front()) <= 32)
        name.remove_prefix(1);
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= 32)
        name.remove_suffix(1);
    constexpr std::string_view sample = "sample";
    if (name.size() != sample.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (LowerAscii(name[i]) != sample[i])
            return false;
    return true;
}

} // namespace

std::string LowerCasePastedText(std::string_view text) {
    std::string prepared = PrepareSfzStreamText(text);
    const size_t length = prepared.size() - 3; // the line feeds the preparation appended

    // The spans of sample values, found with the reader's own token rules.
    std::vector<std::pair<size_t, size_t>> kept;
    SfzScanner scanner;
    scanner.SetInput(prepared);
    bool afterSample = false;
    std::string_view token;
    for (int type; (type = scanner.Next(token)) != SfzTokenEnd;) {
        if (type == SfzTokenValue && afterSample) {
            const size_t at = scanner.Offset(token);
            // A token with no place in the scanned text leaves no span, so its letters are folded
            // like the rest.
            if (at != std::string::npos)
                kept.emplace_back(at, at + token.size());
        }
        if (type == SfzTokenName) // the name holds for every value until the next name
            afterSample = IsSampleName(token);
    }

    // Cut only after the scan, so a span may reach past length; the bounds below allow for that.
    prepared.resize(length);
    const auto lower = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            prepared[i] = LowerAscii(prepared[i]);
    };
    size_t from = 0;
    // Lowers each gap before a span, then skips the span. For "SAMPLE=Kick.WAV KEY=C4" with the
    // span 7 to 15, the ranges 0 to 7 and 15 to 22 are lowered, giving "sample=Kick.WAV key=c4".
    for (const auto& [begin, end] : kept) {
        if (begin > from)
            lower(from, std::min(begin, length));
        from = std::max(from, end);
    }
    if (from < length)
        lower(from, length);
    return prepared;
}

std::string ExpandPastedText(std::string_view text, const SfzInstrument& document, LogPane* log,
                             size_t limit) {
    std::string prepared = BlankUnreadableBytes(text);
    std::erase(prepared, '\r');
    const std::string folder =
        document.HasFile && !document.FullPath.empty() ? SfzFolderOf(document.FullPath) : "";
    return RunSfzDirectives(std::move(prepared), "", folder, log, limit).Text;
}
