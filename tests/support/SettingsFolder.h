#pragma once

#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A scratch folder that the user's settings (XDG_CONFIG_HOME) and, when asked, the runtime folder
// (XDG_RUNTIME_DIR) point to while it lives; the variables get their old values back after.
class SettingsFolder : public TempFolder {
public:
    enum Folders { SettingsOnly, SettingsAndRuntime };

    explicit SettingsFolder(Folders folders = SettingsOnly) {
        PointHere("XDG_CONFIG_HOME");
        if (folders == SettingsAndRuntime)
            PointHere("XDG_RUNTIME_DIR");
    }
    ~SettingsFolder() {
        for (const auto& [name, value] : Saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    // The editor's settings file.
    std::string SettingsFile() const { return File("Tessaline/Zumar.conf"); }

    // Writes the settings file as the editor would find it; false when it cannot be written.
    bool WriteSettings(const std::string& text) const {
        std::filesystem::create_directories(Path + "/Tessaline");
        std::ofstream out(SettingsFile(), std::ios::binary);
        return static_cast<bool>(out << text << std::flush);
    }

private:
    void PointHere(const char* name) {
        const char* value = std::getenv(name);
        Saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        ::setenv(name, Path.c_str(), 1);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};
