#include "model/OpcodeHelp.h"

#include "model/OpcodeHelpTable.h"
#include "platform/core/Text.h"

#include <string_view>
#include <unordered_map>

namespace {

struct BlockLines {
    int first = -1; // first and last text slot of the block, -1 when it has none
    int last = -1;
};

bool IsKeyLine(const char* slot) {
    return slot[0] == '\'';
}

// Whole key-line text ("'name'") to the block it closes; the first key line of a text wins.
using KeyIndex = std::unordered_map<std::string_view, BlockLines>;

KeyIndex BuildKeyIndex() {
    KeyIndex index;
    BlockLines block;
    bool afterKey = true; // the first slot starts the first block
    for (int s = 0; s < OpcodeHelpSlotCount; ++s) {
        const char* slot = OpcodeHelpTable[s];
        if (IsKeyLine(slot)) {
            index.try_emplace(std::string_view(slot), block);
            afterKey = true;
            continue;
        }
        if (afterKey) {
            block.first = s;
            afterKey = false;
        }
        block.last = s;
    }
    return index;
}

const KeyIndex& Index() {
    static const KeyIndex index = BuildKeyIndex();
    return index;
}

} // namespace

std::string GetOpcodeHelpText(const std::string& name) {
    const std::string key = "'" + name + "'";
    const auto found = Index().find(key);
    if (found == Index().end() || found->second.first < 0)
        return {};
    std::string text;
    for (int s = found->second.first; s <= found->second.last; ++s) {
        if (s > found->second.first)
            text += "\n\n";
        text += OpcodeHelpTable[s];
    }
    return text;
}

std::string MakeOpcodeHint(const std::string& rawHelp) {
    std::string hint = Trim(std::string_view(rawHelp).substr(0, rawHelp.find('|')));
    std::size_t p = 30;
    while (p < hint.size()) {
        if (hint[p] == ' ') {
            hint[p] = '\n';
            p += 30;
        } else {
            ++p;
        }
    }
    return hint;
}
