#include "gui/QtConvert.h"

#include <QFontDatabase>

#include "common/StrUtil.h"

QString QStr(const std::string& s) {
    QString q = QString::fromUtf8(s.data(), qsizetype(s.size()));
    if (q.contains(QLatin1Char('\r'))) q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return q;
}

std::string StdStr(const QString& s) { return s.toStdString(); }

QColor QCol(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QColor QColOr(TColor c, const QColor& fallback) { return c == clDefault ? fallback : QCol(c); }

bool IsDark(const QColor& c) { return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() < 128; }

QStringList FontFamilies(const std::string& name) {
    QStringList families{QStr(name)};
    const bool mono = SameText(name, "Consolas") || SameText(name, "Courier New") || SameText(name, "Courier");
    if (mono) {
        families << QStringLiteral("DejaVu Sans Mono") << QStringLiteral("Liberation Mono")
                 << QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    } else {
        families << QStringLiteral("DejaVu Sans") << QStringLiteral("Liberation Sans")
                 << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }
    families.removeDuplicates();
    return families;
}

QFont QtFont(const TFont& f, const QFont& base) {
    QFont q = base;
    q.setFamilies(FontFamilies(f.Name));
    if (SameText(f.Name, "Consolas")) q.setStyleHint(QFont::TypeWriter);
    if (f.SizePx > 0) q.setPixelSize(f.SizePx);
    q.setBold(f.Bold);
    return q;
}
