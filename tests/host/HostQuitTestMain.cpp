#include "../support/PrivateResolver.h"
#include "../support/ScratchHome.h"

#include <gtest/gtest.h>

#include <csignal>

// The host quit tests' main: the private resolver first, while this is the
// only thread; then a scratch home, as in the other test programs.
int main (int argc, char** argv)
{
    PrivateResolver::enter();

    // A probe that died fails its test when told its next word; it must not
    // end this program.
    std::signal (SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest (&argc, argv);
    ScratchHome home;
    return RUN_ALL_TESTS();
}
