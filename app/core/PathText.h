#pragma once

#include <functional>
#include <string>
#include <string_view>

// The extension of a path's file name from its last ".", "" when the name has none.
std::string ExtractFileExt(const std::string& path);
// The folder part of a path, up to and including its last "/"; "" when there is none.
std::string ExtractFilePath(const std::string& path);
// The file name of a path: what follows its last "/".
std::string ExtractFileName(const std::string& path);
// The absolute, lexically normalised form of a path (against the current folder); never empty.
std::string GetLongFileName(const std::string& path);
// A path that fits maxWidth pixels by the given text width: the path itself, else with leading
// folders replaced one at a time by "...", else the file name alone.
std::string MinimizeName(const std::string& path, int maxWidth,
                         const std::function<int(std::string_view)>& textWidth);
