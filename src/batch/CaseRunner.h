#pragma once
// Runs batch cases through the window model, exactly as a user would: a freshly started
// window, the base set-up and the case's pack and mode loaded the way a dist-session file
// is loaded, Start, the play timer until the run ends (which runs the charge-time
// calculator), and optionally the PDF export. Each case gets a new window and an empty
// data folder, so a case's result does not depend on the cases run before it.
//
// The window and its host are process-wide: one runner per process, used from one thread.
#include <optional>
#include <string>

#include "batch/CaseResult.h"
#include "docs/uWQDistJson.h"
#include "ui/HeadlessHost.h"

struct TRunnerSetup {
    std::string ProgDir;  // the program folder the window sees; holds the pack catalogue
    std::string WorkDir;  // this runner's scratch folder (wiped before every case)
    TWQDistConfig Base;
    std::string PdfDir;  // empty: no reports
    std::optional<double> ILimitMaxA;  // typed into I Limit Max (A); nullopt: the pack's figure
    bool FollowCurve = false;          // "Follow the vehicle's charge curve" checked
};

class TCaseRunner {
public:
    explicit TCaseRunner(TRunnerSetup setup);
    ~TCaseRunner();
    TCaseRunner(const TCaseRunner&) = delete;
    TCaseRunner& operator=(const TCaseRunner&) = delete;

    // Never throws: a failure is an error result with its message.
    TCaseResult Run(const TBatchCase& c);

private:
    TCaseResult RunWindow(const TBatchCase& c);
    void ResetFolders();

    TRunnerSetup FSetup;
    THeadlessHost FHost;
};

// The report file of a case inside the PDF folder.
std::string CasePdfName(const TBatchCase& c);
