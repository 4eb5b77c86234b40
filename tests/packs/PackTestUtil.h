#pragma once
// Shared helpers of the pack-library tests: a scratch folder and a fixture that starts
// and ends every test with an unloaded library (the library is process-wide state).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "packs/uVehiclePackJson.h"

inline const std::string kPackFixtures = WQSIM_FIXTURES "/packs/";

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "wqsim_packs_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        FPath = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    std::string Write(const std::filesystem::path& rel, const std::string& text) const {
        const auto p = FPath / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

private:
    std::filesystem::path FPath;
};

class PackLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { TVehiclePackLibrary::FreeLibrary(); }
    void TearDown() override { TVehiclePackLibrary::FreeLibrary(); }
};
