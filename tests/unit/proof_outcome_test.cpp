// The test download's counting (tests/e2e/proof/gtest_outcome.h): a suite's
// GoogleTest output turned into passed, failed and skipped tests with their
// names and reasons, and the closing line added up from results.txt.
#include "tests/e2e/proof/gtest_outcome.h"

#include <gtest/gtest.h>

namespace {

// Output as GoogleTest prints it (CR LF, as on Windows), cut down: one test
// of each outcome, a parameterised one, a rule line, and the summary that
// names the failed and skipped tests a second time.
const char kMixed[] =
    "[==========] Running 4 tests from 2 test suites.\r\n"
    "[ RUN      ] Window.Place\r\n"
    "[       OK ] Window.Place (120 ms)\r\n"
    "[ RUN      ] Window.ScrollAt96\r\n"
    "tests/e2e/app/window_test.cpp:40: Skipped\r\n"
    "the screen is at 144 dpi; this test measures a 96-dpi layout\r\n"
    "\r\n"
    "[  SKIPPED ] Window.ScrollAt96 (0 ms)\r\n"
    "[ RUN      ] Rows/EnterInAField.TypesItsRowsLineOnceAndExits/1\r\n"
    "[ RULE     ] foreground lock 200000 ms: the client came to the front\r\n"
    "tests/e2e/app/enter_test.cpp:50: Failure\r\n"
    "[  FAILED  ] Rows/EnterInAField.TypesItsRowsLineOnceAndExits/1, where GetParam() = GhostSecondField (900 ms)\r\n"
    "[ RUN      ] Window.Size\r\n"
    "[       OK ] Window.Size (5 ms)\r\n"
    "[==========] 4 tests from 2 test suites ran. (1200 ms total)\r\n"
    "[  PASSED  ] 2 tests.\r\n"
    "[  SKIPPED ] 1 test, listed below:\r\n"
    "[  SKIPPED ] Window.ScrollAt96\r\n"
    "[  FAILED  ] 1 test, listed below:\r\n"
    "[  FAILED  ] Rows/EnterInAField.TypesItsRowsLineOnceAndExits/1, where GetParam() = GhostSecondField\r\n";

TEST(ProofOutcome, CountsEachTestOnceWithNamesReasonsAndRules) {
    const proof::Outcome o = proof::parse(kMixed);
    EXPECT_EQ(o.passed, 2);
    EXPECT_EQ(o.failed, 1);
    EXPECT_EQ(o.skipped, 1);
    EXPECT_TRUE(o.finished);
    const std::vector<std::string> notes{
        "  skipped: Window.ScrollAt96: the screen is at 144 dpi; this test measures a 96-dpi layout",
        "  rule: foreground lock 200000 ms: the client came to the front",
        "  failed: Rows/EnterInAField.TypesItsRowsLineOnceAndExits/1",
    };
    EXPECT_EQ(o.notes, notes);
}

// A suite that crashed mid-test: what ran is counted, and it is not finished
// (qv-proof.exe then counts the suite as one failure more).
TEST(ProofOutcome, ASuiteCutShortIsNotFinished) {
    const proof::Outcome o = proof::parse(
        "[==========] Running 2 tests from 1 test suite.\n[ RUN      ] A.B\n[       OK ] A.B (1 ms)\n[ RUN      ] A.C\n");
    EXPECT_EQ(o.passed, 1);
    EXPECT_EQ(o.failed, 0);
    EXPECT_FALSE(o.finished);
}

TEST(ProofOutcome, TheClosingLineAddsUpTheSuitesOnly) {
    const proof::Totals t = proof::sumSuites(
        "Quorvane 0.1: the end-to-end tests on this computer\r\n"
        "run: 2026-12-17 04:00 UTC\r\n"
        "Windows: 10.0 build 22631.4460 (Windows 11), Windows 10 Pro 23H2\r\n"
        "foreground lock time-out (SPI_GETFOREGROUNDLOCKTIMEOUT): 200000 ms\r\n"
        "\r\n"
        "commands_e2e: 12 passed, 0 failed, 0 skipped\r\n"
        "  skipped: x: 3 passed, 9 failed, 9 skipped\r\n"
        "window_e2e: 20 passed, 1 failed, 2 skipped\r\n"
        "  failed: Window.Size\r\n");
    EXPECT_EQ(t.suites, 2);
    EXPECT_EQ(t.passed, 32);
    EXPECT_EQ(t.failed, 1);
    EXPECT_EQ(t.skipped, 2);
}

}  // namespace
