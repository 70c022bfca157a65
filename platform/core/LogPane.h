#pragma once

#include <functional>
#include <string>
#include <vector>

// The log pane that readers append their messages to. The window shows it and observes changes
// through OnChange (it puts the whole text on the clipboard); model code only appends and clears.
class LogPane {
public:
    void Clear() {
        Lines.clear();
        Changed();
    }
    void Add(const std::string& line) {
        Lines.push_back(line);
        Changed();
    }
    int Count() const { return static_cast<int>(Lines.size()); }
    std::string Text() const { // lines joined with "\n"
        std::string text;
        for (size_t i = 0; i < Lines.size(); ++i) {
            if (i > 0)
                text += '\n';
            text += Lines[i];
        }
        return text;
    }

    std::vector<std::string> Lines;
    std::function<void()> OnChange;

private:
    void Changed() {
        if (OnChange)
            OnChange();
    }
};
