/*
 * Parses the embedded font bytes into one typeface per shared instance and hands it to a
 * look-and-feel as its default sans-serif face.
 */
#include "ui/controls/EmbeddedTypeface.h"

#include "OrvanelBinaryData.h"

EmbeddedTypeface::EmbeddedTypeface()
    : typeface (juce::Typeface::createSystemTypefaceFor (OrvanelBinaryData::OpenSansRegular_ttf,
                                                         (size_t) OrvanelBinaryData::OpenSansRegular_ttfSize))
{
}

void useEmbeddedTypeface (juce::LookAndFeel& lf, const EmbeddedTypeface& face)
{
    lf.setDefaultSansSerifTypeface (face.typeface);
}
