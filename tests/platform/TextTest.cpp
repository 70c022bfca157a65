#include "platform/core/Text.h"

#include <gtest/gtest.h>

TEST(Trim, RemovesBlanksAndControlsAtBothEndsOnly) {
    EXPECT_EQ(Trim(" \t\r\n a b \x01\x1f "), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    // UTF-8 bytes are above 127 and stay.
    EXPECT_EQ(Trim(" \xc3\xa9t\xc3\xa9 "), "\xc3\xa9t\xc3\xa9");
}

TEST(BlankUnreadableBytes, BlanksWhatEndsAFileOnReadingOnly) {
    using namespace std::string_literals;
    // Bytes 0 to 8 and 26 become blanks; tabs, line breaks, other controls and UTF-8 stay.
    EXPECT_EQ(BlankUnreadableBytes("a\0b\x01\x08|\t\n\r\x0b\x19\x1a\x1b|\xc3\xa9\xff"s),
              "a b  |\t\n\r\x0b\x19 \x1b|\xc3\xa9\xff"s);
}
