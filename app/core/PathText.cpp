/*
 * Splits and shortens paths purely as text; only GetLongFileName consults the system, for the
 * current folder.
 */
#include "app/core/PathText.h"

#include <filesystem>
#include <system_error>
#include <vector>

// A dot before the last slash belongs to a folder, so "/a.b/c" has no extension. The dot is part
// of the result: "c.txt" gives ".txt".
std::string ExtractFileExt(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return path.substr(dot);
}

std::string ExtractFilePath(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetLongFileName(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        absolute = std::filesystem::path("/") / path;
    // Lexical only: ".." removes the folder before it even if that is a symbolic link.
    std::string normal = absolute.lexically_normal().string();
    return normal.empty() ? "/" : normal;
}

// For "/a/b/c.txt" the candidates after the full path are "/.../b/c.txt", "/.../c.txt" and finally
// "c.txt", which is returned even when it is wider than maxWidth.
std::string MinimizeName(const std::string& path, int maxWidth,
                         const std::function<int(std::string_view)>& textWidth) {
    if (textWidth(path) <= maxWidth)
        return path;
    const std::string file = ExtractFileName(path);
    const bool rooted = !path.empty() && path.front() == '/';
    std::vector<std::string> folders;
    size_t start = rooted ? 1 : 0;
    for (size_t slash = path.find('/', start); slash != std::string::npos;
         slash = path.find('/', start)) {
        // Skips the empty parts that doubled slashes produce.
        if (slash > start)
            folders.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    for (size_t dropped = 1; dropped <= folders.size(); ++dropped) {
        std::string text = rooted ? "/..." : "...";
        for (size_t i = dropped; i < folders.size(); ++i)
            text += "/" + folders[i];
        text += "/" + file;
        if (textWidth(text) <= maxWidth)
            return text;
    }
    return file;
}
