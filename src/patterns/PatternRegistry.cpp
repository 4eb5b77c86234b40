#include "patterns/PatternRegistry.h"

#include "common/StrUtil.h"

bool IsPatternDocType(std::string_view type, TPatternKind kind) {
    const std::string t = Trim(type);
    if (SameText(t, PatternKindInfo(kind).DocType)) return true;
    return kind == TPatternKind::Trapezoid && SameText(t, "trapezoid");
}

std::string PatternTypeFromCaption(std::string_view caption) {
    struct TKey {
        const char* Word;
        TPatternKind Kind;
    };
    // "trap" covers "trapez" and "tri" covers "triang".
    static constexpr TKey kKeys[] = {
        {"damped", TPatternKind::DampedSine}, {"sin", TPatternKind::Sine},
        {"trap", TPatternKind::Trapezoid},    {"tri", TPatternKind::Triangle},
        {"super", TPatternKind::Superpulse},  {"tang", TPatternKind::Tangential},
        {"parab", TPatternKind::Parabola},    {"bezier", TPatternKind::Bezier},
        {"sigm", TPatternKind::Sigmoid},      {"gauss", TPatternKind::Gaussian},
        {"exp", TPatternKind::Exponential},   {"lut", TPatternKind::ChemLut},
        {"custom", TPatternKind::ChemLut},
    };
    const std::string s = LowerCase(Trim(caption));
    for (const TKey& k : kKeys)
        if (s.find(k.Word) != std::string::npos) return PatternKindInfo(k.Kind).DocType;
    return PatternKindInfo(TPatternKind::Sine).DocType;
}
