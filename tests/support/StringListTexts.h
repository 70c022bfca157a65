#pragma once

#include "platform/core/StringList.h"

#include <string>
#include <vector>

// The texts of a list in order, for comparing against a literal list.
inline std::vector<std::string> Texts(const StringList& list) {
    std::vector<std::string> texts;
    for (const StringList::Item& item : list.Items())
        texts.push_back(item.Text);
    return texts;
}
