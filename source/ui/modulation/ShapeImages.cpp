#include "ui/modulation/ShapeImages.h"

namespace
{
constexpr float lineWidth = 5.0f;

juce::Path drawnWave()
{
    // One cycle of the default drawn curve: up, down through the middle, back up, with its breakpoints.
    juce::Path p;
    p.startNewSubPath (8.0f, 36.0f);
    p.cubicTo (14.0f, 18.0f, 18.0f, 14.0f, 22.0f, 14.0f);
    p.cubicTo (30.0f, 14.0f, 32.0f, 36.0f, 36.0f, 36.0f);
    p.cubicTo (40.0f, 36.0f, 42.0f, 58.0f, 50.0f, 58.0f);
    p.cubicTo (54.0f, 58.0f, 58.0f, 54.0f, 64.0f, 36.0f);
    for (auto point : { juce::Point<float> (8.0f, 36.0f), { 22.0f, 14.0f }, { 36.0f, 36.0f }, { 50.0f, 58.0f },
                        { 64.0f, 36.0f } })
        p.addEllipse (point.x - 4.0f, point.y - 4.0f, 8.0f, 8.0f);
    return p;
}

juce::Path randomCurve()
{
    // Smooth segments between irregular levels.
    const float levels[] = { 40.0f, 18.0f, 48.0f, 30.0f, 56.0f, 22.0f, 38.0f };
    juce::Path p;
    p.startNewSubPath (8.0f, levels[0]);
    for (int i = 1; i < 7; ++i)
    {
        const float x0 = 8.0f + (float) (i - 1) * 56.0f / 6.0f, x1 = x0 + 56.0f / 6.0f;
        const float xm = (x0 + x1) * 0.5f;
        p.cubicTo (xm, levels[i - 1], xm, levels[i], x1, levels[i]);
    }
    return p;
}

juce::Path stepBars()
{
    // Six bars of different heights standing on a common base line.
    const float heights[] = { 24.0f, 40.0f, 14.0f, 32.0f, 46.0f, 20.0f };
    juce::Path p;
    for (int i = 0; i < 6; ++i)
        p.addRoundedRectangle (8.0f + (float) i * 9.6f, 60.0f - heights[i], 6.4f, heights[i], 1.5f);
    return p;
}
} // namespace

namespace ShapeImages
{
std::unique_ptr<juce::Drawable> create (int shapeIndex)
{
    if (shapeIndex < 0 || shapeIndex > 2)
        return nullptr;

    auto line = std::make_unique<juce::DrawablePath>();
    if (shapeIndex == 2)
    {
        line->setPath (stepBars());
        line->setFill (juce::Colours::white);
    }
    else
    {
        line->setPath (shapeIndex == 0 ? drawnWave() : randomCurve());
        line->setFill (juce::Colours::transparentWhite);
        line->setStrokeFill (juce::Colours::white);
        line->setStrokeType (juce::PathStrokeType (lineWidth, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
    }

    // An invisible 72 x 72 frame, so every picture is fitted by the same square and not by its outline.
    auto frame = std::make_unique<juce::DrawablePath>();
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, size, size);
    frame->setPath (square);
    frame->setFill (juce::Colours::transparentBlack);

    auto image = std::make_unique<juce::DrawableComposite>();
    image->addAndMakeVisible (frame.release());
    image->addAndMakeVisible (line.release());
    image->resetContentAreaAndBoundingBoxToFitChildren();
    return image;
}
} // namespace ShapeImages
