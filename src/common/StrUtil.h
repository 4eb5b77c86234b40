#pragma once
// Small text helpers with the semantics the window's handlers expect
// (Trim strips blanks and control characters, case folding is ASCII).
#include <string>
#include <string_view>
#include <vector>

std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string LowerCase(std::string_view s);
std::string UpperCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
bool StartsText(std::string_view prefix, std::string_view s);  // case-insensitive
bool ContainsText(std::string_view s, std::string_view sub);   // case-insensitive
std::vector<std::string> SplitString(std::string_view s, std::string_view delims);
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);
std::string JoinLines(const std::vector<std::string>& lines, std::string_view sep = "\r\n");
// Splits at CR LF, LF or CR (a trailing line break adds no empty line).
std::vector<std::string> SplitLines(std::string_view text);
