#pragma once
// A started main window on a headless host, for behaviour tests that drive the window
// through its controls. The host's folders point into a fresh temporary directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>
#include <string>

#include "app/TFormPreview.h"
#include "common/Locale.h"
#include "ui/Application.h"
#include "ui/HeadlessHost.h"

class FormFixture : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        tmp = fs::temp_directory_path() /
              ("wqsim-test-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
               std::to_string(::getpid()));
        fs::remove_all(tmp);
        fs::create_directories(tmp / "data");
        fs::create_directories(tmp / "config");
        fs::create_directories(tmp / "home");
        fs::create_directories(tmp / "docs");
        fs::create_directories(tmp / "prog");
        host.DataDir = (tmp / "data").string();
        host.ConfigDir = (tmp / "config").string();
        host.Home = (tmp / "home").string();
        host.Documents = (tmp / "docs").string();
        host.ProgDir = (tmp / "prog").string();
        Application().SetHost(&host);
        f = std::make_unique<TFormPreview>();
        if (StartWindow()) f->FormCreate();
    }
    void TearDown() override {
        if (f) f->FormDestroy();
        f.reset();
        Application().SetHost(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(tmp, ec);
    }
    // Override to get a window that has not run its start-up.
    virtual bool StartWindow() { return true; }

    ScopedDecimalSeparator point{'.'};
    std::filesystem::path tmp;
    THeadlessHost host;
    std::unique_ptr<TFormPreview> f;
};
