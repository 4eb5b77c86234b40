#pragma once
// A started main window on a headless host, for behaviour tests that drive the window
// through its controls. The host's folders point into a fresh temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/TFormPreview.h"
#include "common/Locale.h"
#include "support/TempDir.h"
#include "ui/Application.h"
#include "ui/HeadlessHost.h"

// Points the host's folders at data, config, home, docs and prog below tmp, creating them.
inline void UseTempFolders(THeadlessHost& host, const std::filesystem::path& tmp) {
    for (const char* sub : {"data", "config", "home", "docs", "prog"}) std::filesystem::create_directories(tmp / sub);
    host.DataDir = (tmp / "data").string();
    host.ConfigDir = (tmp / "config").string();
    host.Home = (tmp / "home").string();
    host.Documents = (tmp / "docs").string();
    host.ProgDir = (tmp / "prog").string();
}

class FormFixture : public ::testing::Test {
protected:
    void SetUp() override {
        UseTempFolders(host, tmp);
        Application().SetHost(&host);
        f = std::make_unique<TFormPreview>();
        if (StartWindow()) f->FormCreate();
    }
    void TearDown() override {
        if (f) f->FormDestroy();
        f.reset();
        Application().SetHost(nullptr);
    }
    // Override to get a window that has not run its start-up.
    virtual bool StartWindow() { return true; }

    ScopedDecimalSeparator point{'.'};
    TTempDir scratch;
    std::filesystem::path tmp = scratch.Dir();
    THeadlessHost host;
    std::unique_ptr<TFormPreview> f;
};
