#include "gui/LookAndFeel.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

#include "gui/QtConvert.h"
#include "ui/Types.h"

namespace {
// Tool tips wake after the window's hint pause.
class THintStyle : public QProxyStyle {
public:
    THintStyle(QStyle* base, int wakeMs) : QProxyStyle(base), FWake(wakeMs) {}
    int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w, QStyleHintReturn* ret) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return FWake;
        return QProxyStyle::styleHint(hint, opt, w, ret);
    }

private:
    int FWake;
};
}  // namespace

void InstallLookAndFeel(int hintPauseMs) {
    // Fusion draws the same on every desktop and honours palette colours (memos, panels).
    QApplication::setStyle(new THintStyle(QStyleFactory::create(QStringLiteral("Fusion")), hintPauseMs));
    QApplication::setFont(QtFont(TFont{}, QApplication::font()));
}
