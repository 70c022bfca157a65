#pragma once

#include "tests/support/JackServer.h"

#include <gtest/gtest.h>

// Tests that share one JACK server for their suite; a test that ends it leaves the next test a
// fresh one.
class JackServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new JackServer; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_)
            server_ = new JackServer;
        ASSERT_TRUE(server_->Running()) << server_->Error();
    }

    static inline JackServer* server_ = nullptr;
};
