/*
 * One button click must bring the client a single line and end the program with code 0.
 */
#include <gtest/gtest.h>
#include "quorvane_app.h"
using namespace e2e;
TEST(Smoke, IdentifyTypesTheLine) {
    StandInClient mirc;
    qve2e::QuorvaneApp app;
    app.dismissAbout();
    app.fill("Edit5", L"pa@ss");
    app.click("Button1");
    auto lines = mirc.waitLines(1);
    // Stops the test here, since lines[0] needs an element.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (ReceivedLine{L"/nickserv id pa@ss", "none"}));
    EXPECT_EQ(app.waitExit(), 0u);
}
