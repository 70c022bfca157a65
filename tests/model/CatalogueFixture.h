#pragma once

#include "model/OpcodeCatalogue.h"
#include "model/SfzParamDef.h"

#include <gtest/gtest.h>

// Every test starts from a freshly built catalogue, as the program has after start-up.
class FreshCatalogue : public testing::Test {
protected:
    void SetUp() override {
        ClearOpcodeCatalogue();
        BuildOpcodeCatalogue();
    }
    void TearDown() override { ClearOpcodeCatalogue(); }

    static SfzParamDef& Def(const char* name) {
        SfzParamDef* def = FindParamDef(name);
        EXPECT_NE(def, nullptr) << name;
        return *def;
    }
};
