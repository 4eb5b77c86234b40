// The suggestion's answer text applied to a started window with a pack, as the answer
// routine does when the service replies: whatever the text, the window stays usable and
// only the program's own errors escape.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "FuzzSupport.h"
#include "app/TFormPreview.h"
#include "ui/Application.h"
#include "ui/HeadlessHost.h"

namespace {
THeadlessHost* gHost = nullptr;
TFormPreview* gForm = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("wqsim-fuzz-window-" + std::to_string(::getpid()));
    for (const char* d : {"data", "config", "home", "docs", "prog"}) fs::create_directories(root / d);
    gHost = new THeadlessHost;
    gHost->DataDir = (root / "data").string();
    gHost->ConfigDir = (root / "config").string();
    gHost->Home = (root / "home").string();
    gHost->Documents = (root / "docs").string();
    gHost->ProgDir = (root / "prog").string();
    Application().SetHost(gHost);
    gForm = new TFormPreview;
    gForm->FormCreate();
    TVehiclePack p;
    p.Make = "Fuzz";
    p.ModelName = "Pack";
    p.ChemHint = "NMC";
    p.UsableKWh = 77;
    p.EstMaxKW = 150;
    p.NominalV = 400;
    gForm->FActivePack = p;
    gForm->FPackLoaded = true;
    std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("wqsim-fuzz-window-" + std::to_string(::getpid()))); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ProgramErrorsOnly([&] { gForm->AISuggestAnswer(std::string(fuzz::AsText(data, size)), "", 375); });
    gHost->Messages.clear();
    return 0;
}
