/*
 * Checks a web address or a sample path and hands it to the desktop when it passes. WithLinkScheme
 * just rewrites text, so its result still has to go through OpenWebAddress.
 */
#include "app/ShellOpen.h"

#include "platform/qt/QtText.h"

#include <QDesktopServices>
#include <QUrl>
#include <array>
#include <filesystem>
#include <string_view>

namespace {

// Folds the ASCII capitals of text but not of tail, so tail must be given in lower case.
bool EndsWithBlind(const std::string& text, std::string_view tail) {
    if (text.size() < tail.size())
        return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        // Lines the two up at their ends: for "kick.WAV" and ".wav" the comparison starts at index
        // 4.
        unsigned char c = static_cast<unsigned char>(text[text.size() - tail.size() + i]);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        if (c != static_cast<unsigned char>(tail[i]))
            return false;
    }
    return true;
}

} // namespace

std::string WithLinkScheme(const std::string& link) {
    if (link.starts_with("http://") || link.starts_with("ftp://"))
        return link;
    return "http://" + link;
}

bool OpenWebAddress(const std::string& address) {
    // Strict mode rejects a malformed address instead of repairing it. QUrl gives the scheme in
    // lower case, so "HTTP" passes the test below too.
    const QUrl url(ToQt(address), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != u"http" && scheme != u"https" && scheme != u"ftp"))
        return false;
    QDesktopServices::openUrl(url);
    return true;
}

bool OpenSampleFile(const std::string& path) {
    static constexpr std::array<std::string_view, 5> Types{".wav", ".ogg", ".flac", ".aif",
                                                           ".aiff"};
    if (path.empty())
        return false;
    bool known = false;
    for (std::string_view type : Types)
        known = known || EndsWithBlind(path, type);
    // With an error code a failed query returns false instead of throwing.
    std::error_code error;
    if (!known || !std::filesystem::is_regular_file(path, error))
        return false;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error)
        return false;
    QDesktopServices::openUrl(QUrl::fromLocalFile(ToQt(full.string())));
    return true;
}
