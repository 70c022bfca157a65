/*
 * Checks who closes a descriptor as it is moved, released or closed, asking the system through
 * fcntl whether its number is still open.
 */
#include "platform/core/UniqueFd.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace {

bool IsOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFd, TheLastHolderClosesTheDescriptorOnce) {
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        UniqueFd first(fd);
        UniqueFd second(std::move(first));
        UniqueFd third;
        third = std::move(second);
        EXPECT_FALSE(first);
        EXPECT_FALSE(second);
        EXPECT_EQ(third.Get(), fd);
        EXPECT_TRUE(IsOpen(fd));
    }
    EXPECT_FALSE(IsOpen(fd));
}

TEST(UniqueFd, ReleaseHandsTheDescriptorOverOpen) {
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        UniqueFd held(fd);
        EXPECT_EQ(held.Release(), fd);
        // Release left the holder empty, and closing an empty holder reports success. The
        // descriptor stays open until a new holder closes it below.
        EXPECT_TRUE(held.Close());
    }
    EXPECT_TRUE(IsOpen(fd));
    EXPECT_TRUE(UniqueFd(fd).Close());
    EXPECT_FALSE(IsOpen(fd));
}

} // namespace
