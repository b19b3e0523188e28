/*
 * Starts a private Xvfb display and runs the tests there, except when only listing them; exits
 * with 1 when Xvfb cannot start.
 */
#include "PrivateDisplay.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    PrivateDisplay display;

    if (! display.isRunning())
    {
        std::fprintf (stderr, "Xvfb could not be started\n");
        return 1;
    }

    ignoreXErrors();
    return RUN_ALL_TESTS();
}
