/*
 * Converts texts between bytes and QString. ToQt lets IsValidUtf8 judge the text as a whole, so
 * one bad byte makes all of it Latin-1. FromQt writes UTF-8 in either case.
 */
#include "platform/qt/QtText.h"

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        // min is the smallest code point that needs this length; C0 80 decodes to 0, below 0x80,
        // and is refused.
        int length;
        unsigned min;
        unsigned code;
        if ((b & 0xE0) == 0xC0) {
            length = 2, min = 0x80, code = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3, min = 0x800, code = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, code = b & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before its missing bytes are read.
        if (i + length > text.size())
            return false;
        for (int k = 1; k < length; ++k) {
            unsigned char c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
            code = (code << 6) | (c & 0x3F);
        }
        // No overlong forms, no surrogates, nothing beyond U+10FFFF.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

QString ToQt(std::string_view text) {
    auto size = static_cast<qsizetype>(text.size());
    if (IsValidUtf8(text))
        return QString::fromUtf8(text.data(), size);
    return QString::fromLatin1(text.data(), size);
}

std::string FromQt(const QString& text) {
    QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
