// Where installation data is looked for: beside the program, then in ../share/wqsim.
#include <gtest/gtest.h>

#include "common/Paths.h"
#include "support/TempDir.h"

TEST(InstallData, BesideTheProgramThenInShare) {
    EXPECT_EQ(InstallDataDirs("/usr/bin"), (std::vector<std::string>{"/usr/bin", "/usr/share/wqsim"}));
    EXPECT_EQ(InstallDataDirs("/opt/wq/bin/"), (std::vector<std::string>{"/opt/wq/bin/", "/opt/wq/share/wqsim"}));
    EXPECT_TRUE(InstallDataDirs("").empty());

    TTempDir dir;
    const std::string bin = dir.Path("bin");
    std::filesystem::create_directories(bin);
    // Nowhere: the name beside the program, for the message that says it is missing.
    EXPECT_EQ(FindInstallFile(bin, "WQSim_Help.html"), bin + "/WQSim_Help.html");
    dir.Write("share/wqsim/WQSim_Help.html", "<html/>");
    EXPECT_EQ(FindInstallFile(bin, "WQSim_Help.html"), dir.Path("share/wqsim/WQSim_Help.html"));
    dir.Write("bin/WQSim_Help.html", "<html/>");
    EXPECT_EQ(FindInstallFile(bin, "WQSim_Help.html"), bin + "/WQSim_Help.html");
    // A folder of that name is not the file.
    std::filesystem::create_directories(dir.Path("share/wqsim/sessions/x.wqstation"));
    EXPECT_EQ(FindInstallFile(bin, "sessions/x.wqstation"), bin + "/sessions/x.wqstation");
}
