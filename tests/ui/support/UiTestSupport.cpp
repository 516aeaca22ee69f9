/*
 * Runs the message loop for UI tests and gives them pixel and mouse helpers. pumpUntil and
 * pumpPending dispatch queued messages one at a time through dispatchNextMessageOnSystemQueue.
 * snapshot renders a component and writes it as a PNG, pixelAt and near read and compare its
 * pixels, and mouseEvent builds events to hand straight to a component's handlers.
 */
#include "ui/support/UiTestSupport.h"

#include <cstdio>
#include <unistd.h>

namespace uitest
{
bool pumpUntil (const std::function<bool()>& pred, int timeoutMs)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! pred())
    {
        // Past the deadline pred is asked once more, so a condition met by the last dispatched
        // message still counts.
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return pred();
        // With nothing queued the call returns false at once, and the short sleep keeps the loop
        // from spinning while a timer or another thread has yet to post.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

void pumpPending()
{
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
}

juce::Image snapshot (juce::Component& c, const juce::String& name, float scale)
{
    auto image = c.createComponentSnapshot (c.getLocalBounds(), true, scale);
    const juce::File dir (ORVANEL_SNAPSHOT_DIR);
    dir.createDirectory();
    // Written under a name of this process's own and then renamed over <name>.png: two runs of one build
    // side by side write the same snapshot, and the one kept is whole.
    const auto file = dir.getChildFile (name + ".png");
    const auto part = file.getSiblingFile ("." + file.getFileName() + "." + juce::String ((int) ::getpid()) + "-"
                                          + juce::Uuid().toDashedString());
    bool written = false;
    {
        juce::FileOutputStream out (part);
        written = out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }
    // A failed open, encode or rename leaves no partial file behind, and the image is returned
    // either way.
    if (! written || ::rename (part.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        part.deleteFile();
    return image;
}

juce::Colour pixelAt (const juce::Image& image, int x, int y, float scale)
{
    // Logical coordinates are scaled and rounded, so (2, 4) at scale 1.5 reads pixel (3, 6).
    return image.getPixelAt (juce::roundToInt ((float) x * scale), juce::roundToInt ((float) y * scale));
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    auto d = [] (juce::uint8 p, juce::uint8 q) { return std::abs ((int) p - (int) q); };
    // Alpha counts as well: with tolerance 2, (10,10,10) matches (12,9,10) but not (13,10,10).
    return d (a.getRed(), b.getRed()) <= tolerance && d (a.getGreen(), b.getGreen()) <= tolerance
        && d (a.getBlue(), b.getBlue()) <= tolerance && d (a.getAlpha(), b.getAlpha()) <= tolerance;
}

juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods, int clicks,
                             juce::Point<float> downPos, bool wasDragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, downPos, now, clicks, wasDragged);
}
} // namespace uitest
