#include "app/AssertToStderr.h"

#include <gtest/gtest.h>
#include <wx/debug.h>

namespace {

// The Debian build keeps the library's checks; a failing one must print and carry on, not trap.
TEST(AssertToStderrDeathTest, AFailedLibraryCheckPrintsOneLineAndTheProgramGoesOn) {
    EXPECT_EXIT(
        {
            RouteLibraryAssertsToStderr();
            wxFAIL_MSG("changing line for a non-root group");
            _exit(7);
        },
        ::testing::ExitedWithCode(7),
        "telvo: internal check failed at .*AssertToStderrTest.cpp:[0-9]+ .*non-root group");
}

}  // namespace
