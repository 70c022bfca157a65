#pragma once

#include <string>

// What the program hands to the desktop: web links and sample files, both through
// QDesktopServices::openUrl. Nothing is reported when the desktop cannot open them.

// A link as the link dialog follows it: unchanged when it begins with "http://" or "ftp://"
// (letter case significant), else with "http://" put in front.
std::string WithLinkScheme(const std::string& link);
// Opens an address only when it is a valid http, https or ftp URL with a host; returns whether
// it was handed on.
bool OpenWebAddress(const std::string& address);
// Opens a sample with the program the desktop associates with it, only when the path names an
// existing regular file ending in .wav, .ogg, .flac, .aif or .aiff (any letter case); returns
// whether it was handed on.
bool OpenSampleFile(const std::string& path);
