// Reading the pattern tabs into shape parameters, shared by the run and the preview. A
// setting whose text is not a number keeps the value its shape struct starts with: the
// pattern registry's value for the run, or for the preview where that differs.
#include "app/TFormPreview.h"
#include "common/NumParse.h"
#include "common/StrUtil.h"
#include "ui/EditValues.h"

namespace {
// The run reads the tolerant way (a point first, then the regional format); the preview reads
// the regional format only.
struct Reader {
    bool preview;
    double Read(const TEdit* e, double def) const { return preview ? EditFLocale(e, def) : EditF(e, def); }
    // The edit's value into field; the field's own value when the text is not a number.
    void operator()(const TEdit* e, double& field) const { field = Read(e, field); }
};

// The page itself or a page with that component name (case-insensitive); the sinusoid for
// any other page and without one.
TPatternKind KindOfPage(const TTabSheet* page) {
    if (page)
        for (const TPatternKindInfo& k : PatternKinds())
            if (SameText(page->Name(), k.Tab)) return k.Kind;
    return TPatternKind::Sine;
}

void ReadSuperpulse(const TFormPreview& f, const Reader& in, TSuperpulseParams& sp) {
    in(f.EdBaseA, sp.BaseA);
    in(f.EdTopA, sp.TopA);
    in(f.edSprTopA, sp.SuperA);
    in(f.EdBase, sp.BaseMs);
    in(f.EdRise, sp.RiseMs);
    in(f.EdTop, sp.TopMs);
    in(f.EdFall, sp.FallMs);
    in(f.EdGap, sp.GapMs);
    in(f.edSprTop, sp.SuperMs);
    sp.Soft = f.chkSuperSoft && f.chkSuperSoft->Checked();
}

void ReadTangential(const TFormPreview& f, const Reader& in, TTangentialParams& tg) {
    in(f.EdTanBase, tg.BaseA);
    in(f.EdTanPeak, tg.PeakA);
    in(f.EdTanRise, tg.RiseMs);
    in(f.EdTanHold, tg.HoldMs);
    in(f.EdTanFall, tg.FallMs);
    if (f.CbTanK) tg.K = ReadFloatLocale(Trim(f.CbTanK->Text()), tg.K);
    tg.Profile = TanProfileFromText(f.CbTanProfile ? LowerCase(Trim(f.CbTanProfile->Text())) : "");
}

// The shapes of one duration and two levels, and the triangle.
void ReadCycleShapes(const TFormPreview& f, const Reader& in, TRawPattern& p) {
    in(f.EdParaI0, p.Parabola.I0);
    in(f.EdParaI1, p.Parabola.I1);
    in(f.EdParaDur, p.Parabola.DurMs);
    in(f.EdParaCurv, p.Parabola.Curv);
    in(f.EdSigDur, p.Sigmoid.DurMs);
    in(f.EdSigI0, p.Sigmoid.I0);
    in(f.EdSigI1, p.Sigmoid.I1);
    in(f.EdSigK, p.Sigmoid.K);
    in(f.EdGauDur, p.Gaussian.DurMs);
    in(f.EdGauMin, p.Gaussian.Min);
    in(f.EdGauMax, p.Gaussian.Max);
    in(f.EdGauMu, p.Gaussian.Mu);
    in(f.EdGauSigma, p.Gaussian.Sigma);
    in(f.EdExpDur, p.Exponential.DurMs);
    in(f.EdExpI0, p.Exponential.I0);
    in(f.EdExpI1, p.Exponential.I1);
    in(f.EdExpK, p.Exponential.K);
    in(f.EdTriMin, p.Triangle.Min);
    in(f.EdTriMax, p.Triangle.Max);
    in(f.EdTriRiseMs, p.Triangle.RiseMs);
    in(f.EdTriFallMs, p.Triangle.FallMs);
    p.Triangle.Mode = f.CbTriMode ? f.CbTriMode->ItemIndex() : 0;
}

// The shapes whose preview differs from the run beyond the reading of numbers.
void ReadPreviewDifferences(const TFormPreview& f, const Reader& in, TRawPattern& p) {
    auto& tr = p.Trapezoid;
    in(f.EdTrapBaseA, tr.BaseA);
    in(f.EdTrapTopA, tr.TopA);
    in(f.EdTrapRise, tr.RiseMs);
    in(f.EdTrapTopMs, tr.TopMs);
    in(f.EdTrapFall, tr.FallMs);
    in(f.EdTrapBottomMs, tr.BottomMs);
    if (in.preview) tr = tr.AsPreview();

    auto& bz = p.Bezier;
    if (in.preview) bz = TBezierParams::PreviewDefaults();
    in(f.EdBezDur, bz.DurMs);
    in(f.EdBezScaleMin, bz.ScaleMin);
    in(f.EdBezScaleMax, bz.ScaleMax);
    if (!in.preview && f.EdBezPoints) SetBezierPoints(bz, ScanBezierNumbers(f.EdBezPoints->Text()));

    auto& dm = p.DampedSine;
    in(f.EdDampMin, dm.Min);
    in(f.EdDampMax, dm.Max);
    in(f.EdDampF, dm.FreqHz);
    in(f.EdDampPhase, dm.PhaseDeg);
    // The run takes the tab's milliseconds; the preview takes the same number as seconds.
    dm.TauSec = in.preview ? in.Read(f.EdDampTau, PatternPreviewFallback("EdDampTau"))
                           : in.Read(f.EdDampTau, PatternFallback("EdDampTau")) / 1000.0;
    if (in.preview) dm = dm.AsPreview();
}
}  // namespace

void TFormPreview::GetSineParamsFromUI(double& Imin, double& Imax, double& Freq) const {
    const TSineParams unreadable;
    Imin = EditF(EdSineMin, unreadable.Min);
    Imax = EditF(EdSineMax, unreadable.Max);
    Freq = EditF(EdSineF, unreadable.FreqHz);
}

TCheckBox* TFormPreview::GetIRampCheck() const { return chkIRamp; }

TRawPattern TFormPreview::ReadPatternSettings(bool preview) const {
    const Reader in{preview};
    TRawPattern p;
    p.Kind = KindOfPage(PcParams ? PcParams->ActivePage() : nullptr);
    GetSineParamsFromUI(p.Sine.Min, p.Sine.Max, p.Sine.FreqHz);
    ReadSuperpulse(*this, in, p.Superpulse);
    ReadTangential(*this, in, p.Tangential);
    ReadCycleShapes(*this, in, p);
    ReadPreviewDifferences(*this, in, p);

    auto& lut = p.ChemLut;
    lut.Valid = FChemValid;
    lut.Table = FChemLUT;
    lut.CycleMs = ResolveLutCycleMs(FChemCycleMs, EditF(EdLUTDur, FChemCycleMs));
    lut.Lo = EditF(EdLUTMin, FChemImin);
    lut.Hi = EditF(EdLUTMax, FChemImax);

    in(edtCC_A, p.CcCv.CcA);
    return p;
}
