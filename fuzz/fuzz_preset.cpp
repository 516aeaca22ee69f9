// libFuzzer target: the user loading a preset file (".brv") from the preset folder.
#include "FuzzSupport.h"

namespace
{
juce::File presetFile()
{
    auto& service = *FuzzSupport::processor().processorObj->presetService;
    return service.userFolder.getChildFile ("fuzz.brv");
}

// A preset as the plug-in's own writer stores it: the live tree in the framework's default XML format.
juce::String presetTextOf (const juce::MemoryBlock& state)
{
    auto xml = juce::parseXML (FuzzSupport::xmlTextOf (state));
    xml->removeAttribute ("presetLastPathProperty");
    xml->removeAttribute ("UI_BYPASSED");
    return xml->toString();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::writeSeedsIfAsked ([] (const juce::File& dir)
    {
        const auto seeds = FuzzSupport::seedStates();
        for (int i = 0; i < seeds.size(); ++i)
            dir.getChildFile ("preset" + juce::String (i) + ".brv").replaceWithText (presetTextOf (seeds[i]));
    });
    FuzzSupport::processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = FuzzSupport::processor();
    const auto file = presetFile();
    file.replaceWithData (data, size);
    p.processorObj->presetService->loadPreset (file);
    FuzzSupport::exercise (p);
    return 0;
}
