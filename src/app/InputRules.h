#pragma once
// What a typed number must be to take effect: the range of one setting and, for a pair of
// settings that bound each other (the SOC window), the order between them.
#include <string>

class TEdit;

enum class TRangeKind {
    Any,          // only the typo bound
    Percent,      // 0..100
    NonNegative,  // a limit or a part of a cycle: 0 and up
    Positive,     // a time or a length: above 0
};

struct TInputRule {
    TRangeKind Kind = TRangeKind::Any;
    // The largest magnitude that can be meant; anything beyond is a slip of the keyboard.
    double Cap = 1e9;
    // The setting this one must stay below (Order -1) or above (Order +1), read with the
    // default its readers use, and how the message names it.
    const TEdit* Partner = nullptr;
    int Order = 0;
    double PartnerDefault = 0;
    const char* PartnerName = "";
};

// Why v (typed as `text`) cannot take effect, "" when it can; partnerValue is the value in
// force of the rule's partner.
std::string RangeProblem(const TInputRule& rule, double v, const std::string& text, double partnerValue);
