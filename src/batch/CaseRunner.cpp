#include "batch/CaseRunner.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/TFormPreview.h"
#include "app/packs/ChargeCalcInput.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "common/Paths.h"
#include "packs/uChargeCurveModel.h"
#include "ui/Application.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

std::string MemoText(const TMemo* m) {
    std::string s;
    if (!m) return s;
    for (const std::string& line : m->Lines().Items())
        if (!line.empty()) s += (s.empty() ? "" : " | ") + line;
    return s;
}

// The canonical name of the pattern page shown.
std::string ShownPattern(const TFormPreview& f) {
    const TTabSheet* page = f.PcParams ? f.PcParams->ActivePage() : nullptr;
    if (!page) return {};
    for (const TPatternPage& p : PatternPages())
        if (page->Name() == p.Control) return p.Name;
    return page->Caption();
}

// Sets the window up for the case: the base with the case's pack, mode and SOC window is
// loaded as the window loads a dist-session file, then the pattern page and the time step.
void PrepareWindow(TFormPreview& f, const TRunnerSetup& setup, const TBatchCase& c) {
    const TWQDistConfig& base = setup.Base;
    if (c.CRate) f.edtMegaC->SetText(FormatFloat("0.###", *c.CRate));  // read by the mode
    // Typed before the pack is applied, as a user's limit it stays.
    if (setup.ILimitMaxA) f.EdClampMax->UserSetText(FormatFloat("0.###", *setup.ILimitMaxA));
    f.chkFollowCurve->SetChecked(setup.FollowCurve);
    TWQDistConfig cfg = base;
    cfg.WQCMode = c.Mode;
    cfg.WQCModeName = TWQDistJson::WQCModeName(c.Mode);
    cfg.PackMake = c.Pack.Make;
    cfg.PackModel = c.Pack.Model;
    cfg.PackVariant = c.Pack.Variant;
    cfg.InitSOC = c.Soc.InitPct;
    cfg.TargetSOC = c.Soc.TargetPct;
    // Apply Pack looks at the id edit before the lists; the id makes the choice unambiguous.
    f.edPackId->SetText(c.Pack.Id);
    f.LoadDistConfig(cfg);
    if (!f.FPackLoaded || f.FActivePack.PackID != c.Pack.Id) Fail("pack " + c.Pack.Id + " was not applied");

    if (!c.Pattern.empty()) {
        auto* page = f.Find<TTabSheet>(PatternControl(c.Pattern));
        if (!page) Fail("the window has no pattern page " + c.Pattern);
        f.PcParams->UserSelectPage(page->PageIndex());
    }
    f.edtFs->SetText(FormatFloat("0.####", c.DtMs));
    if (f.edtFs->Invalid()) Fail("the window did not take the time step " + FormatFloat("0.####", c.DtMs));
    // The fastest play speed: fewer timer ticks per simulated minute.
    f.tbSpeed->UserSetPosition(f.tbSpeed->Max());
}

// Start, then the play timer until the run has ended; the timer's last tick reports the
// finished run and runs the charge-time calculator, as in the window.
void RunToEnd(TFormPreview& f, const TBatchCase& c) {
    f.btnStartClick();
    if (!f.FIsRunning) Fail("the run did not start");
    if (c.Minutes > 0) f.FTotalSecs = c.Minutes * 60;
    while (f.FIsRunning) {
        const double before = f.FSimT;
        f.tmPlayTimer();
        if (f.FIsRunning && !(f.FSimT > before)) Fail("the run stopped advancing at " + FormatFloat("0.###", before) + " s");
    }
}

void FillFigures(const TFormPreview& f, TCaseResult& r) {
    const TChargeCalcResult calc = CalcChargeTime(ChargeCalcInputOf(f));
    if (calc.Status != TChargeCalcStatus::Ok) Fail("charge-time calculator: " + MemoText(f.MemoChargeCalc));
    const bool reached = f.FTargetReachedT >= 0;
    r.End = reached ? TCaseEnd::TargetReached : TCaseEnd::SessionTime;
    r.SimMin = (reached ? f.FTargetReachedT : f.FSimT) / 60.0;
    r.SocPct = f.FSimSOC * 100.0;
    r.CcCvMin = calc.tStd_min;
    r.PsiMC = calc.psi_MC;
    r.WqcMin = calc.tMC_min;
    // Signed: a slower run shows its lost minutes as a negative saving, never as 0 saved.
    r.TimeSavedMin = calc.wqcTimeSaved_min - calc.wqcTimeLost_min;
    r.MeanA = calc.realAvgI.ToDouble();
    r.PeakA = calc.realPeakI.ToDouble();
    r.HeatWqcKJ = calc.heatWQC_kJ;
    r.HeatCcKJ = calc.heatCC_kJ;
    r.GridKWh = calc.gridShareKWh;
    r.BessKWh = calc.bessKWhReal;
    r.PeakTempC = f.FPeakTempC;  // the run tracks it every step
    // The pack's charge curve over the case's window: what a real vehicle would take.
    const TPackChargeCurve curve = PackChargeCurve(f.FRunScope.Pack);
    const TCurveTime ct = CurveTime(curve.Points, f.FRunScope.Pack.UsableKWh, r.Case.Soc.InitPct,
                                    r.Case.Soc.TargetPct);
    if (ct.Finite()) {
        r.CurveMin = ct.Minutes;
        r.CurveAvgKW = ct.AvgKW;
    }
    r.CurvePublished = curve.Published;
    r.Pattern = ShownPattern(f);
    r.CRate = SafeStrToF(f.edtMegaC->Text(), 1.6);
}

}  // namespace

std::string CasePdfName(const TBatchCase& c) {
    return "case-" + std::to_string(c.Id) + "-" + c.Pack.Id + "-mode" + std::to_string(c.Mode) + ".pdf";
}

TCaseRunner::TCaseRunner(TRunnerSetup setup) : FSetup(std::move(setup)) {
    FHost.ProgDir = FSetup.ProgDir;
    FHost.DataDir = PathCombine(FSetup.WorkDir, "data");
    FHost.ConfigDir = PathCombine(FSetup.WorkDir, "config");
    FHost.Home = PathCombine(FSetup.WorkDir, "home");
    FHost.Documents = PathCombine(FSetup.WorkDir, "docs");
    Application().SetHost(&FHost);
}

TCaseRunner::~TCaseRunner() {
    Application().SetHost(nullptr);
    std::error_code ec;
    fs::remove_all(FSetup.WorkDir, ec);
}

void TCaseRunner::ResetFolders() {
    fs::remove_all(FSetup.WorkDir);
    for (const std::string& d : {FHost.DataDir, FHost.ConfigDir, FHost.Home, FHost.Documents}) fs::create_directories(d);
    FHost.Messages.clear();
    FHost.SaveReplies.clear();
}

TCaseResult TCaseRunner::Run(const TBatchCase& c) {
    try {
        return RunWindow(c);
    } catch (const std::exception& e) {
        return FailedCase(c, e.what());
    } catch (...) {
        return FailedCase(c, "unknown error");
    }
}

TCaseResult TCaseRunner::RunWindow(const TBatchCase& c) {
    ResetFolders();
    // Not shut down afterwards: shutting down saves the set-up for the next start, and the
    // next case must start from the same clean state as this one.
    auto f = std::make_unique<TFormPreview>();
    f->FormCreate();
    PrepareWindow(*f, FSetup, c);
    RunToEnd(*f, c);

    TCaseResult r;
    r.Case = c;
    FillFigures(*f, r);

    if (!FSetup.PdfDir.empty()) {
        const std::string path = PathCombine(FSetup.PdfDir, CasePdfName(c));
        FHost.SaveReplies.push_back(path);
        f->btnExportPDFClick();
        if (FHost.LastMessage().rfind("PDF report saved", 0) != 0)
            Fail("PDF report " + path + ": " + (FHost.LastMessage().empty() ? "not written" : FHost.LastMessage()));
    }
    return r;
}
