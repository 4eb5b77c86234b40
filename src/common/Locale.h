#pragma once
// The user's regional number format. Numbers shown to the user use its decimal
// separator; file formats always use a point. Tests pin the separator they need.

struct TFormatSettings {
    char DecimalSeparator = '.';
};

// Process-wide settings, read from the environment once at start-up.
TFormatSettings& FormatSettings();

// Reads the decimal separator of the user's LC_ALL / LC_NUMERIC / LANG locale without
// changing the C library's global locale (so printf keeps writing points).
char DetectRegionalDecimalSeparator();
void InitRegionalSettingsFromEnvironment();

// Pins the separator for the lifetime of the object (tests).
class ScopedDecimalSeparator {
public:
    explicit ScopedDecimalSeparator(char sep) : FOld(FormatSettings().DecimalSeparator) {
        FormatSettings().DecimalSeparator = sep;
    }
    ~ScopedDecimalSeparator() { FormatSettings().DecimalSeparator = FOld; }
    ScopedDecimalSeparator(const ScopedDecimalSeparator&) = delete;
    ScopedDecimalSeparator& operator=(const ScopedDecimalSeparator&) = delete;

private:
    char FOld;
};
