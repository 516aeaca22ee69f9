#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/ScratchFolder.h"

// JUCE's message manager must exist for parameter trees, timers and async jobs; the tests run on its thread.
// Every run of the program has a scratch folder of its own, with HOME in it, made before JUCE looks at HOME:
// the preset folders and settings the plug-in creates never reach the user's home, nor another test process.
int main(int argc, char** argv)
{
    // Static, so that a test ending the program through exit() removes it too.
    static testsupport::ProcessScratch scratch{testsupport::programName(argv[0])};
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
