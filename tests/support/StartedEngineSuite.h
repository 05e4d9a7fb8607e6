#pragma once
// A plain engine started on the dummy driver with every class picture
// loaded, shared by the tests of a suite that builds game parts on it.
#include <gtest/gtest.h>

#include <memory>

#include "BaseEngine.h"
#include "ClassPictures.h"
#include "Harness.h"

class StartedEngineSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        harness::initVideo();
        engine = std::make_unique<BaseEngine>(50);
        ASSERT_EQ(0, engine->start("t", 1100, 750, "", 20));
        ASSERT_TRUE(ClassPictures::loadAll());
    }
    static void TearDownTestSuite() {
        engine->shutDown();
        engine.reset();
    }

    static inline std::unique_ptr<BaseEngine> engine;
};
