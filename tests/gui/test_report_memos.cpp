// The calculators' memos hold column-aligned text: a fixed-pitch font, and the two report
// memos scroll sideways rather than break their columns.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <memory>

#include "QtTestApp.h"
#include "app/TFormPreview.h"
#include "gui/QtView.h"
#include "ui/Application.h"
#include "ui/HeadlessHost.h"

TEST(ReportMemos, FixedPitchAndNoWrapForTheColumns) {
    TestApp();
    QTemporaryDir dir;
    THeadlessHost host;
    host.ProgDir = dir.path().toStdString();
    Application().SetHost(&host);
    {
        TFormPreview form;
        TQtView view(form);
        for (TMemo* m : {form.MemoChargeCalc, form.MemoChargeGain, form.MemoAIStatus}) {
            auto* w = qobject_cast<QPlainTextEdit*>(view.WidgetFor(m));
            ASSERT_NE(w, nullptr) << m->Name();
            EXPECT_TRUE(QFontInfo(w->font()).fixedPitch()) << m->Name() << ": " << QFontInfo(w->font()).family().toStdString();
            // The status memo also shows the assistant's prose, which wraps.
            EXPECT_EQ(w->lineWrapMode(), m == form.MemoAIStatus ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap)
                << m->Name();
        }
    }
    Application().SetHost(nullptr);
}
