#include "HostTestSupport.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

// The hosting classes need JUCE's message manager; the tests run on its thread. No window is opened.
// Every run has a scratch folder of its own, with HOME in it (support/ScratchFolder.h), made before JUCE
// starts.
int main (int argc, char** argv)
{
    static testsupport::ProcessScratch scratch { testsupport::programName (argv[0]) };
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    orvanel::host::test::shutDown();
    return result;
}
