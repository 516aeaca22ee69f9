#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's one sans-serif face, parsed once from the plug-in's embedded font file and shared by every
// look-and-feel of every instance. Hold it through juce::SharedResourcePointer<EmbeddedTypeface>.
class EmbeddedTypeface
{
public:
    EmbeddedTypeface();

    const juce::Typeface::Ptr typeface;
};

// Makes the embedded face the look-and-feel's default sans-serif face. Fonts built from a height alone
// resolve through the framework's default look-and-feel, so the face shows once lf is installed as default.
void useEmbeddedTypeface (juce::LookAndFeel& lf, const EmbeddedTypeface& face);
