// Reading the pattern tabs into shape parameters, shared by the run and the preview.
#include "app/TFormPreview.h"
#include "common/NumParse.h"
#include "common/StrUtil.h"
#include "ui/EditValues.h"

namespace {
struct Reader {
    bool preview;
    double operator()(const TEdit* e, double def) const { return preview ? EditFLocale(e, def) : EditF(e, def); }
};

TPatternKind KindOfPage(const TFormPreview& f, const TTabSheet* page) {
    if (!page) return TPatternKind::Sine;
    struct Row { TTabSheet* tab; const char* name; TPatternKind kind; };
    const Row rows[] = {
        {f.TsSuper, "TsSuper", TPatternKind::Superpulse},   {f.TsTang, "TsTang", TPatternKind::Tangential},
        {f.TsParab, "TsParab", TPatternKind::Parabola},      {f.TsTrap, "TsTrap", TPatternKind::Trapezoid},
        {f.TsBezier, "TsBezier", TPatternKind::Bezier},      {f.TsDamped, "TsDamped", TPatternKind::DampedSine},
        {f.TsTri, "TsTri", TPatternKind::Triangle},          {f.TsSigmoid, "TsSigmoid", TPatternKind::Sigmoid},
        {f.TsGaussian, "TsGaussian", TPatternKind::Gaussian}, {f.TsExp, "TsExp", TPatternKind::Exponential},
        {f.TsCustom, "TsCustom", TPatternKind::ChemLut},     {f.CC_CV, "CC_CV", TPatternKind::CcCv},
    };
    // The page itself or a page with that component name (case-insensitive).
    for (const Row& r : rows)
        if (page == r.tab || SameText(page->Name(), r.name)) return r.kind;
    return TPatternKind::Sine;
}
}  // namespace

void TFormPreview::GetSineParamsFromUI(double& Imin, double& Imax, double& Freq) const {
    Imin = EditF(EdSineMin, 0.4);
    Imax = EditF(EdSineMax, 2);
    Freq = EditF(EdSineF, 3);
}

TCheckBox* TFormPreview::GetIRampCheck() const {
    if (auto* c = Find<TCheckBox>("chkIRamp")) return c;
    return Find<TCheckBox>("chkRamp");
}

TRawPattern TFormPreview::ReadPatternSettings(bool preview) const {
    const Reader rd{preview};
    TRawPattern p;
    p.Kind = KindOfPage(*this, PcParams ? PcParams->ActivePage() : nullptr);

    GetSineParamsFromUI(p.Sine.Min, p.Sine.Max, p.Sine.FreqHz);

    auto& sp = p.Superpulse;
    sp.BaseA = rd(EdBaseA, 1);
    sp.TopA = rd(EdTopA, 3);
    sp.SuperA = rd(edSprTopA, 4);
    sp.BaseMs = rd(EdBase, 50);
    sp.RiseMs = rd(EdRise, 10);
    sp.TopMs = rd(EdTop, 150);
    sp.FallMs = rd(EdFall, 10);
    sp.GapMs = rd(EdGap, 0);
    sp.SuperMs = rd(edSprTop, 20);
    sp.Soft = chkSuperSoft && chkSuperSoft->Checked();

    auto& tg = p.Tangential;
    tg.BaseA = rd(EdTanBase, 0);
    tg.PeakA = rd(EdTanPeak, 3);
    tg.RiseMs = rd(EdTanRise, 40);
    tg.HoldMs = rd(EdTanHold, 5);
    tg.FallMs = rd(EdTanFall, 40);
    tg.K = CbTanK ? ReadFloatLocale(Trim(CbTanK->Text()), 1.5) : 1.5;
    tg.Profile = TanProfileFromText(CbTanProfile ? LowerCase(Trim(CbTanProfile->Text())) : "");

    auto& pb = p.Parabola;
    pb.I0 = rd(EdParaI0, 2);
    pb.I1 = rd(EdParaI1, 3);
    pb.DurMs = rd(EdParaDur, 200);
    pb.Curv = rd(EdParaCurv, 0.2);

    auto& tr = p.Trapezoid;
    tr.BaseA = rd(EdTrapBaseA, 0);
    tr.TopA = rd(EdTrapTopA, 60);
    tr.RiseMs = rd(EdTrapRise, 200);
    tr.TopMs = rd(EdTrapTopMs, 200);
    tr.FallMs = rd(EdTrapFall, 200);
    tr.BottomMs = rd(EdTrapBottomMs, 200);
    if (preview) tr = tr.AsPreview();

    auto& bz = p.Bezier;
    bz.DurMs = rd(EdBezDur, preview ? 200 : 2000);
    bz.DurFallbackMs = preview ? 200 : 2000;
    bz.ScaleMin = rd(EdBezScaleMin, preview ? 0 : 2);
    bz.ScaleMax = rd(EdBezScaleMax, preview ? 60 : 5);
    if (!preview && EdBezPoints) SetBezierPoints(bz, ScanBezierNumbers(EdBezPoints->Text()));

    auto& dm = p.DampedSine;
    dm.Min = rd(EdDampMin, 0);
    dm.Max = rd(EdDampMax, 60);
    dm.FreqHz = rd(EdDampF, 3);
    dm.PhaseDeg = rd(EdDampPhase, 0);
    // The run takes the tab's milliseconds; the preview takes the same number as seconds.
    dm.TauSec = preview ? rd(EdDampTau, 0.5) : rd(EdDampTau, 500) / 1000.0;
    if (preview) dm = dm.AsPreview();

    auto& ti = p.Triangle;
    ti.Min = rd(EdTriMin, 0);
    ti.Max = rd(EdTriMax, 60);
    ti.RiseMs = rd(EdTriRiseMs, 200);
    ti.FallMs = rd(EdTriFallMs, 200);
    ti.Mode = CbTriMode ? CbTriMode->ItemIndex() : 0;

    auto& sg = p.Sigmoid;
    sg.DurMs = rd(EdSigDur, 200);
    sg.I0 = rd(EdSigI0, 0);
    sg.I1 = rd(EdSigI1, 60);
    sg.K = rd(EdSigK, 10);

    auto& ga = p.Gaussian;
    ga.DurMs = rd(EdGauDur, 200);
    ga.Min = rd(EdGauMin, 0);
    ga.Max = rd(EdGauMax, 60);
    ga.Mu = rd(EdGauMu, 0.5);
    ga.Sigma = rd(EdGauSigma, 0.15);

    auto& ex = p.Exponential;
    ex.DurMs = rd(EdExpDur, 200);
    ex.I0 = rd(EdExpI0, 0);
    ex.I1 = rd(EdExpI1, 60);
    ex.K = rd(EdExpK, 5);

    auto& lut = p.ChemLut;
    lut.Valid = FChemValid;
    lut.Table = FChemLUT;
    lut.CycleMs = ResolveLutCycleMs(FChemCycleMs, EditF(EdLUTDur, FChemCycleMs));
    lut.Lo = EditF(EdLUTMin, FChemImin);
    lut.Hi = EditF(EdLUTMax, FChemImax);

    p.CcCv.CcA = rd(edtCC_A, 1);
    return p;
}
