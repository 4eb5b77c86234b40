#pragma once
// How wide the report's text is on the page, from the widths of the two standard fonts the PDF
// writer uses (Helvetica and Helvetica-Bold, WinAnsi), so that a value that would run into the
// next column can be broken onto a second line instead.
#include <string>
#include <string_view>
#include <vector>

// Width in points of s as Tx (bold false) or TxB (bold true) draws it at `size` points: control
// characters are dropped and every character above 127 counts as the "?" it is printed as.
double PdfTextWidth(std::string_view s, bool bold, double size);

// s broken at spaces into lines no wider than maxWidth; a word wider than a line on its own is
// broken between characters. Empty text gives one empty line.
std::vector<std::string> PdfWrapText(std::string_view s, bool bold, double size, double maxWidth);
