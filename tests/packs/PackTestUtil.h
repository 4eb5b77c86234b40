#pragma once
// Shared helpers of the pack-library tests: a fixture that starts
// and ends every test with an unloaded library (the library is process-wide state).
#include <gtest/gtest.h>

#include <string>

#include "packs/uVehiclePackJson.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

inline const std::string kPackFixtures = FixturesDir() + "/packs/";

class PackLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { TVehiclePackLibrary::FreeLibrary(); }
    void TearDown() override { TVehiclePackLibrary::FreeLibrary(); }
};
