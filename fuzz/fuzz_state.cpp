// libFuzzer target: a host handing the plug-in a project's state block.
#include <cstring>

#include "FuzzSupport.h"

namespace
{
// Inputs that do not start with the block's magic are taken as the XML text of a block, so that most
// of the effort goes into the document rather than into finding the four magic bytes.
juce::MemoryBlock blockFor (const uint8_t* data, size_t size)
{
    juce::MemoryBlock block;
    if (size >= 4 && std::memcmp (data, "VC2!", 4) == 0)
    {
        block.append (data, size);
        return block;
    }
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) size);
    out.write (data, size);
    out.writeByte (0);
    out.flush();
    return block;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::writeSeedsIfAsked ([] (const juce::File& dir)
    {
        const auto seeds = FuzzSupport::seedStates();
        for (int i = 0; i < seeds.size(); ++i)
        {
            dir.getChildFile ("block" + juce::String (i)).replaceWithData (seeds[i].getData(), seeds[i].getSize());
            dir.getChildFile ("text" + juce::String (i)).replaceWithText (FuzzSupport::xmlTextOf (seeds[i]));
        }
    });
    FuzzSupport::processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = FuzzSupport::processor();
    const auto block = blockFor (data, size);
    p.setStateInformation (block.getData(), (int) block.getSize());
    FuzzSupport::exercise (p);
    return 0;
}
