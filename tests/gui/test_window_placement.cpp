// The window's place and size across runs: read back as set, and kept whole on the screen
// there is when it opens again.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "QtTestApp.h"
#include "gui/WindowPlacement.h"

TEST(WindowPlacement, APlaceOffTheScreenIsBroughtBackWhole) {
    const QRect avail(0, 30, 1366, 738);
    struct Case {
        const char* name;
        QRect saved, expected;
    } cases[] = {
        {"fits", QRect(10, 40, 800, 600), QRect(10, 40, 800, 600)},
        {"off to the right and below", QRect(3000, 2000, 800, 600), QRect(566, 168, 800, 600)},
        {"above and left", QRect(-900, -50, 800, 600), QRect(0, 30, 800, 600)},
        {"larger than the screen", QRect(-10, 0, 1920, 1080), avail},
        {"tiny", QRect(100, 100, 5, 5), QRect(100, 100, 200, 150)},
    };
    for (const Case& c : cases) EXPECT_EQ(FitOnScreen(c.saved, avail), c.expected) << c.name;
}

TEST(WindowPlacement, ThePlaceShownIsThePlaceReadBack) {
    TestApp();
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect r(avail.x() + 10, avail.y() + 20, 300, 200);
    QWidget w;
    ASSERT_TRUE(ShowPlaced(w, {r.x(), r.y(), r.width(), r.height(), false}));
    EXPECT_EQ(w.geometry(), r);
    const TFormPreview::TWindowPlacement back = PlacementOf(w);
    EXPECT_EQ(QRect(back.Left, back.Top, back.Width, back.Height), r);
    EXPECT_FALSE(back.Maximized);
    // Nothing saved yet: nothing placed.
    QWidget none;
    EXPECT_FALSE(ShowPlaced(none, {}));
    EXPECT_FALSE(none.isVisible());
}
