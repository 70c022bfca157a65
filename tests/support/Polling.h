#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Polls `done` until it holds or `timeout` passes; false on time-out.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Index of the first name that contains `part`, -1 when none does.
inline int IndexOfContaining(const std::vector<std::string>& names, const std::string& part) {
    auto it = std::find_if(names.begin(), names.end(),
                           [&](const std::string& n) { return n.find(part) != std::string::npos; });
    return it == names.end() ? -1 : int(it - names.begin());
}
