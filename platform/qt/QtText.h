#pragma once

#include <QString>
#include <string>
#include <string_view>

// The one mapping between the program's 8-bit texts and Qt's strings: a text that is valid
// UTF-8 is read as UTF-8, any other as Latin-1. Qt strings come back as UTF-8, so valid UTF-8
// and plain ASCII texts make the round trip unchanged.
QString ToQt(std::string_view text);
std::string FromQt(const QString& text);

bool IsValidUtf8(std::string_view text);
