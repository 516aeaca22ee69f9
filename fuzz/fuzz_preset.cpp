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
        std::string text;
        int written = 0;
        for (const auto& seed : seeds)
        {
            // A preset has no lock list: states differing only there give the same preset once.
            if (auto next = presetTextOf (seed).toStdString(); written == 0 || next != text)
            {
                text = std::move (next);
                dir.getChildFile ("preset" + juce::String (written++) + ".brv").replaceWithData (text.data(), text.size());
            }
        }

        // The last preset again, grown to just under the document limit by parameters written twice (a
        // reader takes the first of each).
        const std::string extra = "  <PARAM id=\"DryWet\" value=\"0.25\"/>\r\n";
        const auto at = text.rfind ("</Orvanel>");
        std::string filler;
        while (text.size() + filler.size() + extra.size() < XmlGuard::maxDocumentBytes - 64)
            filler += extra;
        text.insert (at, filler);
        dir.getChildFile ("preset" + juce::String (written) + ".brv").replaceWithData (text.data(), text.size());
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
