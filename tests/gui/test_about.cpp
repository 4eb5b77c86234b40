// The About window: fixed 440 x 320, the product's name, version and description, and a
// "Close" button that closes it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "QtTestApp.h"
#include "gui/AboutDialog.h"

TEST(AboutDialog, FixedSizeWithTheTextsAndACloseButton) {
    TestApp();
    TAboutInfo info;
    info.Title = "About WQSim";
    info.Product = "WQSim";
    info.Version = "Version 1.0.0";
    info.Description = "A short description.";
    std::unique_ptr<QDialog> dlg = MakeAboutDialog(info, nullptr);
    dlg->show();
    EXPECT_EQ(dlg->windowTitle(), "About WQSim");
    EXPECT_EQ(dlg->size(), QSize(440, 320));
    EXPECT_EQ(dlg->minimumSize(), QSize(440, 320));
    EXPECT_EQ(dlg->maximumSize(), QSize(440, 320));
    EXPECT_EQ(dlg->findChild<QLabel*>("AboutProduct")->text(), "WQSim");
    EXPECT_EQ(dlg->findChild<QLabel*>("AboutVersion")->text(), "Version 1.0.0");
    EXPECT_EQ(dlg->findChild<QLabel*>("AboutDescription")->text(), "A short description.");
    auto* close = dlg->findChild<QPushButton*>("AboutClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Close");
    close->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}
