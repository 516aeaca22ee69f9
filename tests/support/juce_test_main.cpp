#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// JUCE's message manager must exist for parameter trees, timers and async jobs; the tests run on its thread.
// HOME points at a folder of the build tree before JUCE looks at it, so the preset folders and settings that
// the plug-in creates never reach the user's home.
int main(int argc, char** argv)
{
    ::setenv("HOME", ORVANEL_TEST_HOME, 1);
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
