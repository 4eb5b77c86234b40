// The suggestion's answer text applied to a started window with a pack, as the answer
// routine does when the service replies: whatever the text, the window stays usable and
// only the program's own errors escape.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/TFormPreview.h"
#include "checks/CheckSupport.h"
#include "checks/TargetChecks.h"
#include "ui/Application.h"
#include "ui/HeadlessHost.h"

namespace fuzz {

namespace {

// A started window on a headless host whose folders lie in a fresh temporary folder,
// with a pack applied; the host is the application's while the window lives.
class TAnswerWindow {
public:
    TAnswerWindow() {
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / "wqsim-fuzz-window-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
        FRoot = tmpl;
        for (const char* d : {"data", "config", "home", "docs", "prog"}) fs::create_directories(FRoot / d);
        FHost.DataDir = (FRoot / "data").string();
        FHost.ConfigDir = (FRoot / "config").string();
        FHost.Home = (FRoot / "home").string();
        FHost.Documents = (FRoot / "docs").string();
        FHost.ProgDir = (FRoot / "prog").string();
        Application().SetHost(&FHost);
        FForm = std::make_unique<TFormPreview>();
        FForm->FormCreate();
        TVehiclePack p;
        p.Make = "Fuzz";
        p.ModelName = "Pack";
        p.ChemHint = "NMC";
        p.UsableKWh = 77;
        p.EstMaxKW = 150;
        p.NominalV = 400;
        FForm->FActivePack = p;
        FForm->FPackLoaded = true;
    }
    ~TAnswerWindow() {
        FForm->FormDestroy();
        FForm.reset();
        Application().SetHost(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(FRoot, ec);
    }
    TAnswerWindow(const TAnswerWindow&) = delete;
    TAnswerWindow& operator=(const TAnswerWindow&) = delete;

    TOutcome Check(std::string_view bytes) {
        TOutcome f = ProgramErrorsOnly([&] { FForm->AISuggestAnswer(std::string(bytes), "", 375); });
        FHost.Messages.clear();
        return f;
    }

private:
    std::filesystem::path FRoot;
    THeadlessHost FHost;
    std::unique_ptr<TFormPreview> FForm;
};

}  // namespace

TCheck MakeAIAnswerCheck() {
    auto window = std::make_shared<TAnswerWindow>();
    return [window](std::string_view bytes) { return window->Check(bytes); };
}

}  // namespace fuzz
