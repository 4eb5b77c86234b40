#pragma once
// The pattern kinds of the target-current tabs, one row each: the name a batch sweep uses,
// the tab's caption and control, the type a pattern document gets from the tab, the label
// under the tab that shows the preview's range, and every setting on the tab with its
// caption, its start text and the value used when its text is not a number.
//
// The window's layout, its settings reader, the shape structs' defaults, the document
// naming and the batch options all read this table, so a value here has no second home.
// It needs only the standard library and the common helpers: every layer may include it.
#include <limits>
#include <span>
#include <string>
#include <string_view>

enum class TPatternKind {
    Sine, Superpulse, Tangential, Parabola, Trapezoid, Bezier, DampedSine,
    Triangle, Sigmoid, Gaussian, Exponential, ChemLut, CcCv
};

enum class TPatternControlType {
    Number,  // a numeric edit with its caption label
    Text,    // an edit that holds a list (the point texts)
    Combo,   // an editable combo box with its caption label; Start is its text (none when null)
    List,    // a drop-down list with its caption label; Start is the selected item's index
    Check,   // a check box; Start "1" checks it
};

// "Not given": the setting has no such value (the run does not read it, or reads it with a
// default from elsewhere), or, for the preview's and the document's values, the run's holds.
inline constexpr double kNoPatternValue = std::numeric_limits<double>::quiet_NaN();

// The Custom LUT tab's point list as the window starts.
inline constexpr const char* kLutPointsStart = "0;0.15;0.5;0.85;1";

struct TPatternSetting {
    TPatternControlType Type = TPatternControlType::Number;
    const char* Control = "";
    const char* Caption = "";
    const char* Start = nullptr;
    // The run's value when the text is not a number.
    double Fallback = kNoPatternValue;
    // The preview's, where it differs from the run's.
    double PreviewFallback = kNoPatternValue;
    // The pattern document's (written at Start), where it differs from the run's.
    double DocFallback = kNoPatternValue;
    const char* Items = "";  // combo and list items, separated by '|'
    int ColumnSpan = 1;

    constexpr TPatternSetting Preview(double v) const {
        TPatternSetting s = *this;
        s.PreviewFallback = v;
        return s;
    }
    constexpr TPatternSetting Doc(double v) const {
        TPatternSetting s = *this;
        s.DocFallback = v;
        return s;
    }
    constexpr TPatternSetting Span(int columns) const {
        TPatternSetting s = *this;
        s.ColumnSpan = columns;
        return s;
    }
};

struct TPatternKindInfo {
    TPatternKind Kind;
    const char* Name;        // canonical name (the batch runner's --pattern)
    const char* Caption;     // the tab's caption
    const char* Tab;         // the tab's control
    const char* DocType;     // pattern.type of the run's pattern document
    const char* AvgLabel;    // the label that shows the preview's range
    const char* AvgCaption;  // its caption as the window starts; null: the label is another tab's
    std::span<const TPatternSetting> Settings;  // in the order the tab shows them
};

namespace pattern_registry_detail {
using enum TPatternControlType;
constexpr TPatternSetting Num(const char* control, const char* caption, const char* start,
                              double fallback = kNoPatternValue) {
    return {Number, control, caption, start, fallback};
}
constexpr TPatternSetting Txt(const char* control, const char* caption, const char* start) {
    return {Text, control, caption, start};
}
constexpr TPatternSetting Cmb(const char* control, const char* caption, const char* items, const char* start,
                              double fallback = kNoPatternValue) {
    return {Combo, control, caption, start, fallback, kNoPatternValue, kNoPatternValue, items};
}
constexpr TPatternSetting Lst(const char* control, const char* caption, const char* items, const char* index) {
    return {List, control, caption, index, kNoPatternValue, kNoPatternValue, kNoPatternValue, items};
}
constexpr TPatternSetting Chk(const char* control, const char* caption, bool checked) {
    return {Check, control, caption, checked ? "1" : "0"};
}

inline constexpr TPatternSetting kSine[] = {
    Num("EdSineMin", "Min (A)", "0.4", 0.4),
    Num("EdSineMax", "Max (A)", "2.0", 2),
    Num("EdSineF", "Freq (Hz)", "5", 3),
    Num("EdSinePhase", "Phase (deg)", "0"),
};
inline constexpr TPatternSetting kSuperpulse[] = {
    Num("EdBaseA", "Base A", "1", 1),
    Num("EdTopA", "Top A", "3", 3),
    Num("edSprTopA", "Super Top A", "4", 4),
    Num("EdBase", "Base (ms)", "50", 50),
    Num("EdRise", "Rise (ms)", "10", 10),
    Num("EdTop", "Top (ms)", "150", 150),
    Num("EdFall", "Fall (ms)", "10", 10),
    Num("EdGap", "Gap (ms)", "0", 0),
    Num("edSprTop", "Spr Top (ms)", "20", 20),
    Num("EdRepeat", "Repeat", "1"),
    Chk("chkSuperSoft", "Soft edges", true).Span(2),
};
inline constexpr TPatternSetting kTangential[] = {
    Num("EdTanBase", "Base A", "1", 0),
    Num("EdTanPeak", "Peak A", "3", 3),
    Num("EdTanRise", "Rise (ms)", "40", 40),
    Num("EdTanHold", "Hold (ms)", "60", 5),
    Num("EdTanFall", "Fall (ms)", "40", 40),
    Cmb("CbTanProfile", "Profile/K", "linear|smoothstep|exp(K)|sigmoid(K)", "linear"),
    Cmb("CbTanK", "K", "1.5|2.0|3.0|5.0", nullptr, 1.5),
};
inline constexpr TPatternSetting kParabola[] = {
    Num("EdParaI0", "I0 (A)", "2", 2),
    Num("EdParaI1", "I1 (A)", "3", 3),
    Num("EdParaDur", "Duration (ms)", "200", 200),
    Num("EdParaCurv", "Curvature (K)", "0.7", 0.2),
};
inline constexpr TPatternSetting kBezier[] = {
    Num("EdBezDur", "Duration (ms)", "200", 2000).Preview(200),
    Num("EdBezScaleMin", "Scale Min (A)", "2", 2).Preview(0),
    Num("EdBezScaleMax", "Scale Max (A)", "5", 5).Preview(60),
    Txt("EdBezPoints", "Points [[x,y],...]", "[[0,0],[0.3,0.1],[0.7,0.9],[1,1],[0.7,0.9],[0.3,0.1],[0.0,0.0]]")
        .Span(3),
};
inline constexpr TPatternSetting kTriangle[] = {
    Lst("CbTriMode", "Mode", "up|down|updown|downup", "0"),
    Num("EdTriMin", "Min (A)", "2", 0),
    Num("EdTriMax", "Max (A)", "5", 60),
    Num("EdTriRiseMs", "Rise (ms)", "100", 200),
    Num("EdTriFallMs", "Fall (ms)", "100", 200),
};
// The pattern document takes the start texts' levels and times, its base level aside.
inline constexpr TPatternSetting kTrapezoid[] = {
    Num("EdTrapBaseA", "Base A", "3", 0),
    Num("EdTrapTopA", "Top A", "5", 60).Doc(5),
    Num("EdTrapRise", "Rise (ms)", "10", 200).Doc(10),
    Num("EdTrapTopMs", "Top (ms)", "150", 200).Doc(150),
    Num("EdTrapFall", "Fall (ms)", "10", 200).Doc(10),
    Num("EdTrapBottomMs", "Bottom (ms)", "50", 200).Doc(50),
    Num("EdTrapCorner", "Corner (ms)", "0"),
};
inline constexpr TPatternSetting kSigmoid[] = {
    Num("EdSigDur", "Duration (ms)", "200", 200),
    Num("EdSigI0", "I0 (A)", "2", 0),
    Num("EdSigI1", "I1 (A)", "5", 60),
    Num("EdSigK", "K (steepness)", "8", 10),
};
inline constexpr TPatternSetting kGaussian[] = {
    Num("EdGauDur", "Duration (ms)", "200", 200),
    Num("EdGauMin", "Scale Min (A)", "2", 0),
    Num("EdGauMax", "Scale Max (A)", "5", 60),
    Num("EdGauMu", "Center (0..1)", "0.5", 0.5),
    Num("EdGauSigma", "Sigma (0..0.5)", "0.18", 0.15),
};
// The run reads Tau in milliseconds; the preview reads the same number as seconds.
inline constexpr TPatternSetting kDamped[] = {
    Num("EdDampMin", "Imin (A)", "2", 0),
    Num("EdDampMax", "Imax (A)", "5", 60),
    Num("EdDampF", "Freq (Hz)", "5", 3),
    Num("EdDampPhase", "Phase (deg)", "0", 0),
    Num("EdDampTau", "Tau (ms)", "300", 500).Preview(0.5),
};
inline constexpr TPatternSetting kExponential[] = {
    Num("EdExpDur", "Duration (ms)", "200", 200),
    Num("EdExpI0", "I0 (A)", "2", 0),
    Num("EdExpI1", "I1 (A)", "5", 60),
    Num("EdExpK", "K (power)", "2", 5),
};
// The run's scale and cycle default to the loaded template's.
inline constexpr TPatternSetting kCustomLut[] = {
    Num("EdLUTDur", "Duration (ms)", "200").Preview(200),
    Num("EdLUTMin", "Scale Min (A)", "2").Preview(3),
    Num("EdLUTMax", "Scale Max (A)", "5").Preview(5),
    Txt("EdLUTPoints", "Points (0..1)", kLutPointsStart),
    Chk("chkInterp", "ZOH", false).Span(2),
};
inline constexpr TPatternSetting kCcCv[] = {
    Num("edtCC_A", "Current Set Point", "5.0", 1),
};

inline constexpr const char* kAvgCaption = "Average Current:";
}  // namespace pattern_registry_detail

// The tabs in the order the page control shows them.
inline constexpr TPatternKindInfo kPatternKinds[] = {
    {TPatternKind::Sine, "Sinusoidal", "Sinisoidal", "TsSine", "sinusoidal", "lblsineavg",
     "Avarage Current: 1.2", pattern_registry_detail::kSine},
    {TPatternKind::Superpulse, "Superpulse", "Superpulse", "TsSuper", "superpulse", "lblSuperAvgI",
     pattern_registry_detail::kAvgCaption, pattern_registry_detail::kSuperpulse},
    {TPatternKind::Tangential, "Tangential", "Tangential", "TsTang", "tangential", "lblTangAvgI",
     pattern_registry_detail::kAvgCaption, pattern_registry_detail::kTangential},
    {TPatternKind::Parabola, "Parabola", "Parabola", "TsParab", "parabola", "lblParapAvgI",
     pattern_registry_detail::kAvgCaption, pattern_registry_detail::kParabola},
    {TPatternKind::Bezier, "Bezier", "Bezier", "TsBezier", "bezier", "lblBezierAvgI",
     pattern_registry_detail::kAvgCaption, pattern_registry_detail::kBezier},
    {TPatternKind::Triangle, "Triangle", "Triangle", "TsTri", "triangle", "lblTriangleAvgI",
     pattern_registry_detail::kAvgCaption, pattern_registry_detail::kTriangle},
    {TPatternKind::Trapezoid, "Trapezoid", "Trapezoid", "TsTrap", "ramped_square", "lblTrapAvgI",
     pattern_registry_detail::kAvgCaption, pattern_registry_detail::kTrapezoid},
    {TPatternKind::Sigmoid, "Sigmoid", "Sigmoid", "TsSigmoid", "sigmoid", "lblSigmoidAvgI",
     pattern_registry_detail::kAvgCaption, pattern_registry_detail::kSigmoid},
    {TPatternKind::Gaussian, "Gaussian", "Gaussian", "TsGaussian", "gaussian", "lblGaussianAvgI",
     pattern_registry_detail::kAvgCaption, pattern_registry_detail::kGaussian},
    {TPatternKind::DampedSine, "Damped Sine", "Damped Sine", "TsDamped", "damped_sine", "lblDampedAvgI",
     pattern_registry_detail::kAvgCaption, pattern_registry_detail::kDamped},
    {TPatternKind::Exponential, "Exponential", "Exponential", "TsExp", "exponential", "lblExpAvgI",
     pattern_registry_detail::kAvgCaption, pattern_registry_detail::kExponential},
    {TPatternKind::ChemLut, "Custom LUT", "Custom LUT", "TsCustom", "lut", "lblCustomAvgI",
     pattern_registry_detail::kAvgCaption, pattern_registry_detail::kCustomLut},
    // The set point shows its range on the sine tab's label.
    {TPatternKind::CcCv, "CC_CV", "CC_CV", "CC_CV", "sinusoidal", "lblsineavg", nullptr,
     pattern_registry_detail::kCcCv},
};

inline constexpr std::span<const TPatternKindInfo> PatternKinds() { return kPatternKinds; }

constexpr const TPatternKindInfo& PatternKindInfo(TPatternKind kind) {
    for (const TPatternKindInfo& k : kPatternKinds)
        if (k.Kind == kind) return k;
    return kPatternKinds[0];
}

// The setting of that control, null when no tab has it.
constexpr const TPatternSetting* FindPatternSetting(std::string_view control) {
    for (const TPatternKindInfo& k : kPatternKinds)
        for (const TPatternSetting& s : k.Settings)
            if (control == s.Control) return &s;
    return nullptr;
}

// The values for unreadable text, looked up while compiling: a control name that no tab has
// does not compile.
// (The search works on references, not on a pointer tested for null: a sanitizing build does
// not accept that test in a constant expression.)
namespace pattern_registry_detail {
// The setting's value in that column, the run's where the column gives none.
consteval double ColumnValue(std::string_view control, double TPatternSetting::*column) {
    for (const TPatternKindInfo& k : kPatternKinds)
        for (const TPatternSetting& s : k.Settings)
            if (control == s.Control) {
                const double v = s.*column;
                if (v == v) return v;
                if (s.Fallback != s.Fallback) throw "pattern setting without a fallback";
                return s.Fallback;
            }
    throw "unknown pattern setting";
}
}  // namespace pattern_registry_detail
consteval double PatternFallback(std::string_view control) {
    return pattern_registry_detail::ColumnValue(control, &TPatternSetting::Fallback);
}
consteval double PatternPreviewFallback(std::string_view control) {
    return pattern_registry_detail::ColumnValue(control, &TPatternSetting::PreviewFallback);
}
consteval double PatternDocFallback(std::string_view control) {
    return pattern_registry_detail::ColumnValue(control, &TPatternSetting::DocFallback);
}

// Whether a pattern document's type (trimmed, any case) is the kind's. The ramped square is
// also read as "trapezoid".
bool IsPatternDocType(std::string_view type, TPatternKind kind);

// The document type the run gives a tab from its caption: the trimmed, lower-cased caption
// is searched for each kind's key word in a fixed order, first match wins ("Damped Sine"
// before the sine's "sin"); a caption without one (the CC_CV tab) names the sinusoid.
std::string PatternTypeFromCaption(std::string_view caption);
