#include "ui/controls/Oscilloscope.h"

#include "ui/controls/Palette.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int frameIntervalMs = 33;
constexpr int faceWidth = 700, faceHeight = 706;
constexpr juce::int64 faceCacheKey = 0x4f72766c53636f70; // the face picture's image-cache key

// An ellipse of four cubic quarters, control points at 0.55 of the radii.
juce::Path ellipseOf (juce::Rectangle<float> r)
{
    constexpr float k = 0.55f;
    const float cx = r.getCentreX(), cy = r.getCentreY(), rx = r.getWidth() * 0.5f, ry = r.getHeight() * 0.5f;
    juce::Path p;
    p.startNewSubPath (cx, cy - ry);
    p.cubicTo (cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
    p.cubicTo (cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
    p.cubicTo (cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
    p.cubicTo (cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
    p.closeSubPath();
    return p;
}

// Our own face: a glass that darkens towards the rim, three faint graticule rings and a soft reflection at
// the upper left. Mostly transparent, so the palette's background shows through.
juce::Image drawFace()
{
    juce::Image img (juce::Image::ARGB, faceWidth, faceHeight, true);
    juce::Graphics g (img);
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) faceWidth, (float) faceHeight);
    const auto c = area.getCentre();

    juce::ColourGradient vignette (juce::Colours::transparentBlack, c.x, c.y, juce::Colours::black.withAlpha (0.5f),
                                   c.x + area.getWidth() * 0.5f, c.y, true);
    vignette.addColour (0.6, juce::Colours::black.withAlpha (0.08f));
    g.setGradientFill (vignette);
    g.fillEllipse (area);

    g.setColour (juce::Colours::white.withAlpha (0.07f));
    for (float f : { 0.25f, 0.5f, 0.75f })
        g.drawEllipse (area.withSizeKeepingCentre (area.getWidth() * f, area.getHeight() * f), 3.0f);

    juce::ColourGradient glare (juce::Colours::white.withAlpha (0.09f), area.getWidth() * 0.36f, area.getHeight() * 0.2f,
                                juce::Colours::transparentWhite, area.getWidth() * 0.68f, area.getHeight() * 0.2f, true);
    g.setGradientFill (glare);
    g.fillEllipse (area);
    return img;
}
} // namespace

juce::Image Oscilloscope::facePicture()
{
    auto img = juce::ImageCache::getFromHashCode (faceCacheKey);
    if (! img.isValid())
    {
        img = drawFace();
        juce::ImageCache::addImageToCache (img, faceCacheKey);
    }
    return img;
}

Oscilloscope::Oscilloscope (const SharedRing* ring) : scopeRing (ring), background (facePicture())
{
    setOpaque (true);
    trace.preallocateSpace (3 * (ringFrames + 1));
    startTimer (frameIntervalMs);
}

Oscilloscope::~Oscilloscope()
{
    stopTimer();
}

void Oscilloscope::mouseDown (const juce::MouseEvent&)
{
    xyMode = ! xyMode;
}

namespace
{
// Bit for bit, as a copy compares: a NaN sample that stays is no change.
bool sameFrame (const Oscilloscope::Ring& drawn, const Oscilloscope::SharedRing& ring)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < Oscilloscope::ringFrames; ++i)
        {
            const float now = ring[channel][i].load();
            if (std::memcmp (&now, &drawn[channel][i], sizeof now) != 0)
                return false;
        }
    return true;
}
} // namespace

bool Oscilloscope::frameChanged() const
{
    // A still ring (stopped transport, silence) costs a 4 KB compare instead of a frame.
    return ! paintedOnce || xyMode != lastXY
        || (scopeRing != nullptr && ! sameFrame (lastFrame, *scopeRing));
}

void Oscilloscope::timerCallback()
{
    if (frameChanged())
        repaint();
}

void Oscilloscope::resized()
{
    clipShape = ellipseOf (getLocalBounds().toFloat());
    const int W = getWidth(), H = getHeight();
    juce::Path rim;
    rim.addEllipse (3.0f, 3.0f, (float) (juce::jmax (W, 6) - 6), (float) (juce::jmax (H, 6) - 6));
    juce::PathStrokeType (10.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (bezel, rim);
    rebuildUnderlay (juce::jmax (1.0f, underlayScale));
}

void Oscilloscope::rebuildUnderlay (float pixelScale)
{
    underlayScale = pixelScale;
    underlayBackground = Palette::backgroundColour;
    const int W = getWidth(), H = getHeight();
    const int pw = juce::roundToInt ((float) W * pixelScale), ph = juce::roundToInt ((float) H * pixelScale);
    if (pw < 1 || ph < 1)
    {
        underlay = {};
        return;
    }
    const auto toDevice = juce::AffineTransform::scale (pixelScale);

    // Everything below the trace: the background colour, and the face picture inside the circle. Opaque, so
    // painting it is a plain copy.
    underlay = juce::Image (juce::Image::RGB, pw, ph, true);
    {
        juce::Graphics g (underlay);
        g.addTransform (toDevice);
        g.fillAll (underlayBackground);
        g.reduceClipRegion (clipShape);
        if (background.isValid())
        {
            const auto face = background.rescaled (pw, ph, juce::Graphics::highResamplingQuality);
            g.drawImageTransformed (face, juce::AffineTransform::scale (1.0f / pixelScale));
        }
    }
}

void Oscilloscope::buildTrace (juce::Path& path, const Ring& frame, bool xy, float w, float h)
{
    path.clear();
    path.startNewSubPath (xy ? w * 0.5f : 0.0f, h * 0.5f);
    auto level = [] (float s) { return juce::jlimit (-sampleLimit, sampleLimit, s); };
    for (int i = 0; i < ringFrames; ++i)
    {
        const float left = frame[0][i], right = frame[1][i];
        if (! std::isfinite (left) || (xy && ! std::isfinite (right)))
            continue;
        const float y = (level (left) + 1.0f) * h * 0.5f;
        // Both XY axes use the height, so the figure is square.
        const float x = xy ? h - (level (right) + 1.0f) * h * 0.5f : (float) i;
        path.lineTo (x, y);
        // The time trace runs one pixel per frame: frames further right than the component plus the reach
        // of a mitred joint (3 x 1.5 px) cannot change a pixel, so a narrow scope leaves them out.
        if (! xy && x >= w + timeTraceMargin)
            break;
    }
}

void Oscilloscope::paint (juce::Graphics& g)
{
    // The face follows the device scale and the background colour; it is redrawn once when either changes.
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (std::abs (pixelScale - underlayScale) > 0.01f || underlayBackground != Palette::backgroundColour)
        rebuildUnderlay (pixelScale);

    if (underlay.isValid())
        g.drawImageTransformed (underlay, juce::AffineTransform::scale (1.0f / underlayScale));

    // Read the ring once; the drawn frame is also the one the timer compares against.
    if (scopeRing != nullptr)
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < ringFrames; ++i)
                lastFrame[channel][i] = (*scopeRing)[channel][i].load();
    lastXY = xyMode;
    paintedOnce = true;

    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (clipShape);
    if (scopeRing != nullptr)
    {
        buildTrace (trace, lastFrame, xyMode, (float) getWidth(), (float) getHeight());
        g.setColour (Palette::scopeColour);
        g.strokePath (trace, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    drawOverlay (g);
}

void Oscilloscope::drawOverlay (juce::Graphics& g) const
{
    // Axis-parallel lines as thin rectangles: the same pixels as lines of that width, without a path each.
    const int W = getWidth(), H = getHeight(), gx = W / 8, gy = H / 8;
    auto vertical = [&] (int x, float width) { g.fillRect (juce::Rectangle<float> ((float) x - width * 0.5f, 0.0f, width, (float) H)); };
    auto horizontal = [&] (int y, float width) { g.fillRect (juce::Rectangle<float> (0.0f, (float) y - width * 0.5f, (float) W, width)); };
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 64));
    for (int k = 1; k <= 8; ++k)
    {
        if (k == 4)
            continue;
        vertical (k * gx, 0.5f);
        horizontal (k * gy, 0.5f);
    }
    g.setColour (juce::Colours::black);
    vertical (W / 2, 1.0f);
    horizontal (H / 2, 1.0f);

    g.setColour (Palette::panelColour);
    g.fillPath (bezel);
}
