#include "HostTestSupport.h"

#include <gtest/gtest.h>

// The hosting classes need JUCE's message manager; the tests run on its thread. No window is opened.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    orvanel::host::test::shutDown();
    return result;
}
