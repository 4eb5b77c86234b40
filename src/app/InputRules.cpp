// The range table of the window's numbers: SOC and shares are percentages, limits are not
// negative, times and lengths are above 0 (or not negative where 0 means something), and
// every number stays below a bound no real setting reaches, so that a slip such as 1e308 ms
// never reaches a run.
#include "app/InputRules.h"

#include <cmath>
#include <vector>

#include "app/TFormPreview.h"
#include "common/NumFormat.h"

namespace {

// Bounds by unit: far above any real setting, far below what breaks the arithmetic.
constexpr double kMaxAmps = 1e6, kMaxVolts = 1e5, kMaxMs = 1e8, kMaxSeconds = 1e6, kMaxMinutes = 1e5;

struct TRuleRow {
    TEdit* TFormPreview::*Edit;
    TRangeKind Kind;
    double Cap;
};

const TRuleRow kRules[] = {
    // The SOC window and the sources' shares.
    {&TFormPreview::edInitSOC, TRangeKind::Percent, 100},
    {&TFormPreview::edTargetSOC, TRangeKind::Percent, 100},
    {&TFormPreview::edPS1Share, TRangeKind::Percent, 100},
    {&TFormPreview::edPS2Share, TRangeKind::Percent, 100},
    {&TFormPreview::edPS3Share, TRangeKind::Percent, 100},
    {&TFormPreview::edPS4Share, TRangeKind::Percent, 100},
    // Current and voltage limits.
    {&TFormPreview::EdClampMin, TRangeKind::NonNegative, kMaxAmps},
    {&TFormPreview::EdClampMax, TRangeKind::NonNegative, kMaxAmps},
    {&TFormPreview::edPS1IMax, TRangeKind::NonNegative, kMaxAmps},
    {&TFormPreview::edPS2IMax, TRangeKind::NonNegative, kMaxAmps},
    {&TFormPreview::edPS3IMax, TRangeKind::NonNegative, kMaxAmps},
    {&TFormPreview::edPS4IMax, TRangeKind::NonNegative, kMaxAmps},
    {&TFormPreview::edPS1VMax, TRangeKind::NonNegative, kMaxVolts},
    {&TFormPreview::edPS2VMax, TRangeKind::NonNegative, kMaxVolts},
    {&TFormPreview::edPS3VMax, TRangeKind::NonNegative, kMaxVolts},
    {&TFormPreview::edPS4VMax, TRangeKind::NonNegative, kMaxVolts},
    // Lengths where 0 has a meaning of its own: the default session length (also what a
    // very short estimate shows), no lag of the command, the template's own cycle.
    {&TFormPreview::EdTotalMs, TRangeKind::NonNegative, kMaxMinutes},
    {&TFormPreview::edtFs, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::EdLUTDur, TRangeKind::NonNegative, kMaxMs},
    // The cycle of a pattern and a decay: above 0.
    {&TFormPreview::EdParaDur, TRangeKind::Positive, kMaxMs},
    {&TFormPreview::EdBezDur, TRangeKind::Positive, kMaxMs},
    {&TFormPreview::EdSigDur, TRangeKind::Positive, kMaxMs},
    {&TFormPreview::EdGauDur, TRangeKind::Positive, kMaxMs},
    {&TFormPreview::EdExpDur, TRangeKind::Positive, kMaxMs},
    {&TFormPreview::EdDampTau, TRangeKind::Positive, kMaxMs},
    // Parts of a cycle, ramps and response times: 0 means "none" (an instant step).
    {&TFormPreview::EdBase, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::EdRise, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::EdTop, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::EdFall, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::EdGap, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::edSprTop, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::EdTanRise, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::EdTanHold, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::EdTanFall, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::EdTriRiseMs, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::EdTriFallMs, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::EdTrapRise, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::EdTrapTopMs, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::EdTrapFall, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::EdTrapBottomMs, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::EdTrapCorner, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::edtRU, TRangeKind::NonNegative, kMaxSeconds},
    {&TFormPreview::edtRD, TRangeKind::NonNegative, kMaxSeconds},
    {&TFormPreview::edPS1Resp, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::edPS2Resp, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::edPS3Resp, TRangeKind::NonNegative, kMaxMs},
    {&TFormPreview::edPS4Resp, TRangeKind::NonNegative, kMaxMs},
};

std::string Num(double v) { return FormatFloat("0.###", v); }

}  // namespace

std::string RangeProblem(const TInputRule& rule, double v, const std::string& text, double partnerValue) {
    const std::string typed = "'" + text + "'";
    if (!std::isfinite(v) || std::fabs(v) > rule.Cap) {
        if (rule.Kind == TRangeKind::Percent) return typed + " is outside 0..100";
        return typed + " is too large (above " + Num(rule.Cap) + ")";
    }
    switch (rule.Kind) {
        case TRangeKind::Percent:
            if (v < 0) return typed + " is outside 0..100";
            break;
        case TRangeKind::NonNegative:
            if (v < 0) return typed + " is negative";
            break;
        case TRangeKind::Positive:
            if (v <= 0) return typed + " is not above 0";
            break;
        case TRangeKind::Any: break;
    }
    if (rule.Partner && rule.Order > 0 && !(v > partnerValue))
        return typed + " is not above the " + rule.PartnerName + " (" + Num(partnerValue) + ")";
    if (rule.Partner && rule.Order < 0 && !(v < partnerValue))
        return typed + " is not below the " + rule.PartnerName + " (" + Num(partnerValue) + ")";
    return std::string();
}

std::vector<std::pair<TEdit*, TInputRule>> TFormPreview::InputRules() {
    std::vector<std::pair<TEdit*, TInputRule>> rules;
    for (const TRuleRow& row : kRules) rules.push_back({this->*row.Edit, TInputRule{row.Kind, row.Cap}});
    // The target must stay above the initial SOC, and the initial SOC below the target.
    for (auto& [e, r] : rules) {
        if (e == edTargetSOC) r = {r.Kind, r.Cap, edInitSOC, +1, 20, "initial SOC"};
        else if (e == edInitSOC) r = {r.Kind, r.Cap, edTargetSOC, -1, 80, "target SOC"};
    }
    return rules;
}
