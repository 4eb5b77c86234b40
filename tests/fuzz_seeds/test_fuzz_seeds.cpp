// Every fuzz target's seeds (fuzz/targets.txt and fuzz/seeds/<target>/) replayed through the
// target's own check, so a finding kept as a seed is checked by every build, not only by
// the fuzzer.
#include <glob.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checks/Checks.h"
#include "support/TestPaths.h"

namespace {

const std::string kRoot = SourceDir();

struct TTargetLine {
    std::string Name;
    std::vector<std::string> Globs;
};

std::vector<TTargetLine> ReadTargets() {
    std::ifstream in(kRoot + "/fuzz/targets.txt");
    std::vector<TTargetLine> targets;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        TTargetLine t;
        words >> t.Name;
        for (std::string g; words >> g;) t.Globs.push_back(g);
        targets.push_back(t);
    }
    return targets;
}

std::vector<std::string> Expand(const std::string& pattern) {
    std::vector<std::string> files;
    glob_t g{};
    if (::glob(pattern.c_str(), 0, nullptr, &g) == 0)
        for (size_t i = 0; i < g.gl_pathc; ++i)
            if (std::filesystem::is_regular_file(g.gl_pathv[i])) files.emplace_back(g.gl_pathv[i]);
    ::globfree(&g);
    return files;
}

std::vector<std::string> SeedsOf(const std::string& target) {
    std::vector<std::string> seeds = Expand(kRoot + "/fuzz/seeds/" + target + "/*");
    for (const TTargetLine& t : ReadTargets())
        if (t.Name == target)
            for (const std::string& g : t.Globs)
                for (std::string& f : Expand(kRoot + "/" + g)) seeds.push_back(std::move(f));
    return seeds;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(FuzzSeeds, TargetListSeedFoldersAndChecksAgree) {
    std::vector<std::string> listed;
    for (const TTargetLine& t : ReadTargets()) listed.push_back(t.Name);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, fuzz::TargetNames());
    // A seed folder under another name would never be replayed.
    for (const auto& entry : std::filesystem::directory_iterator(kRoot + "/fuzz/seeds"))
        EXPECT_TRUE(std::binary_search(listed.begin(), listed.end(), entry.path().filename().string()))
            << entry.path() << " is not named after a fuzz target";
    EXPECT_FALSE(fuzz::MakeCheck("no_such_target"));
}

class FuzzSeedReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzSeedReplay, EverySeedPassesItsTargetsCheck) {
    const std::vector<std::string> seeds = SeedsOf(GetParam());
    ASSERT_FALSE(seeds.empty()) << "no seeds for " << GetParam();
    const fuzz::TCheck check = fuzz::MakeCheck(GetParam());
    ASSERT_TRUE(check);
    for (const std::string& seed : seeds) {
        const fuzz::TOutcome finding = check(Bytes(seed));
        EXPECT_FALSE(finding) << seed << ": " << finding->What << "\n" << finding->Detail;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzSeedReplay, ::testing::ValuesIn(fuzz::TargetNames()),
                         [](const auto& info) { return info.param; });
