#pragma once
// Conversions between the control model's plain values and Qt's.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <string>

#include "ui/Types.h"

// UTF-8 to QString; the model's CR LF line breaks become Qt's LF.
QString QStr(const std::string& s);
std::string StdStr(const QString& s);

QColor QCol(TColor c);
// The colour, or `fallback` when the model leaves it at clDefault.
QColor QColOr(TColor c, const QColor& fallback);
// True for colours a light text reads well on.
bool IsDark(const QColor& c);

// Family list with fallbacks for the desktop fonts the model names (Segoe UI, Consolas).
QStringList FontFamilies(const std::string& name);
// A model font on top of `base` (size in pixels, bold, families with fallbacks).
QFont QtFont(const TFont& f, const QFont& base);
