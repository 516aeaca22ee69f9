/*
 * Builds each symbol as a filled path in a 640 x 640 frame where y grows downward. Lines and
 * curves are made as paths and turned into filled outlines by stroking; arrows are added as filled
 * shapes. outline is the one place the shapes are defined, and create fills that outline white and
 * pairs it with a transparent square so the drawable's bounds are the full frame.
 */
#include "ui/main/ButtonImages.h"

namespace ButtonImages
{
namespace
{
// The default stroke width, also used as the width of arrow shafts.
constexpr float stroke = 56.0f;

juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    bool first = true;
    for (auto pt : points)
    {
        // The first point starts the subpath and each later one adds a segment; an empty list
        // gives an empty path.
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
    return p;
}

void addStroke (juce::Path& target, const juce::Path& line, float thickness = stroke)
{
    juce::Path outlinePath;
    // Curved joints and rounded caps round the corners of the dips and pulses.
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outlinePath, line);
    target.addPath (outlinePath);
}

// A shaft with a solid triangular head at `to`.
void addArrow (juce::Path& target, juce::Point<float> from, juce::Point<float> to)
{
    // The head is 150 wide and 140 long.
    target.addArrow ({ from, to }, stroke, 150.0f, 140.0f);
}

// The level curves drawn low in the frame, leaving the top for the feedback arrow.
juce::Path dip (float top, float bottom)
{
    // Flat at top, slopes down between x 210 and 260, flat at bottom, and back up between x 380
    // and 430.
    return polyline ({ { 70, top }, { 210, top }, { 260, bottom }, { 380, bottom }, { 430, top }, { 570, top } });
}

juce::Path pulse (float top, float bottom)
{
    // Vertical edges at x 210 and 430, making a square-cornered pulse.
    return polyline ({ { 70, bottom }, { 210, bottom }, { 210, top }, { 430, top }, { 430, bottom }, { 570, bottom } });
}

juce::Path withFeedbackArrow (const juce::Path& curve)
{
    // The curve's right end rises into an arrow that runs back to the left over it.
    juce::Path p;
    addStroke (p, curve);
    // The riser starts at (570, 330), which is the right end of a curve whose top is 330, so the
    // curve and the arrow join.
    addStroke (p, polyline ({ { 570, 330 }, { 570, 130 }, { 330, 130 } }));
    // The arrow starts at x 340, 10 px over the end of the horizontal stroke at 330, so no gap
    // shows.
    addArrow (p, { 340, 130 }, { 70, 130 });
    return p;
}
} // namespace

juce::Path outline (Symbol symbol)
{
    juce::Path p;
    switch (symbol)
    {
        case Symbol::duck:
            // The plain level symbols use the middle band from 220 to 420; the feedback ones move
            // down to 330 to 510 to leave room for the arrow.
            addStroke (p, dip (220, 420));
            break;
        case Symbol::gate:
            addStroke (p, pulse (220, 420));
            break;
        case Symbol::feedbackDuck:
            p = withFeedbackArrow (dip (330, 510));
            break;
        case Symbol::feedbackGate:
            p = withFeedbackArrow (pulse (330, 510));
            break;
        case Symbol::modulationSame:
            addArrow (p, { 210, 570 }, { 210, 70 });
            addArrow (p, { 430, 570 }, { 430, 70 });
            break;
        case Symbol::modulationOpposite:
            addArrow (p, { 210, 570 }, { 210, 70 });
            // Unlike modulationSame, the second arrow points down.
            addArrow (p, { 430, 70 }, { 430, 570 });
            break;
        case Symbol::glide:
        {
            juce::Path curve;
            curve.startNewSubPath (90, 550);
            curve.quadraticTo (400, 540, 450, 230);
            addStroke (p, curve);
            // The arrow starts just below the curve's end at (450, 230), so its shaft overlaps the
            // curve.
            addArrow (p, { 448, 260 }, { 470, 70 });
            break;
        }
        case Symbol::linear:
            // A thicker 64 px stroke for the single lines.
            addStroke (p, polyline ({ { 90, 90 }, { 550, 550 } }), 64.0f);
            break;
        case Symbol::exponential:
        {
            juce::Path curve;
            curve.startNewSubPath (90, 70);
            // Falls steeply at first, then levels off toward the bottom right.
            curve.cubicTo (140, 470, 300, 550, 570, 555);
            addStroke (p, curve, 64.0f);
            break;
        }
    }
    return p;
}

std::unique_ptr<juce::Drawable> create (Symbol symbol)
{
    auto shape = std::make_unique<juce::DrawablePath>();
    shape->setPath (outline (symbol));
    shape->setFill (juce::Colours::white);

    // An empty square the size of the frame: a drawable is fitted by the bounds of what it holds.
    const juce::Rectangle<float> frame (frameSize, frameSize);
    auto square = std::make_unique<juce::DrawableRectangle>();
    square->setRectangle (frame);
    square->setFill (juce::Colours::transparentBlack);
    square->setStrokeThickness (0.0f);

    auto picture = std::make_unique<juce::DrawableComposite>();
    // The square is added first, beneath the shape.
    picture->addAndMakeVisible (square.release());
    picture->addAndMakeVisible (shape.release());
    return picture;
}
} // namespace ButtonImages
