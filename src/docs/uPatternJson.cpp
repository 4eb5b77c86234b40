/*
 * Builds the pattern document's filled units and its two factory presets. Each preset starts from
 * the constructors' defaults and changes only the name, the pattern type and, for the sinus, the
 * zero-based flag.
 */
#include "docs/uPatternJson.h"

std::unique_ptr<TPatternUnits> TPatternRoot::MakeUnits() {
    auto u = std::make_unique<TPatternUnits>();
    u->FCurrent = "A";
    u->FVoltage = "V";
    u->FTime = "s";
    return u;
}

std::unique_ptr<TPatternRoot> TPatternRoot::CreateDefaultSinus() {
    auto p = std::make_unique<TPatternRoot>();
    p->FName = "Sinus 51min (zero-based)";
    p->FPattern->FType = PatternKindInfo(TPatternKind::Sine).DocType;
    p->FPattern->FZeroBased = true;
    return p;
}

std::unique_ptr<TPatternRoot> TPatternRoot::CreateDefaultRampedSquare() {
    auto p = std::make_unique<TPatternRoot>();
    p->FName = "Ramped Square Formation 51m";
    // FZeroBased keeps the body's default, true.
    p->FPattern->FType = PatternKindInfo(TPatternKind::Trapezoid).DocType;
    return p;
}
