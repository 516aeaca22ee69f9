/*
 * Lays out the drawn-curve panel and wires its controls to the Draw view. changeLFO points the
 * view and the tree follower at one source and reloads it; the follower then calls followTree
 * whenever that source's points or curve texts change, and the view reloads only when the tree
 * differs from what it already holds. Picking a law in the selector writes the curve under the new
 * law and reloads it. A preset button builds its shape and then selects its law, with both writes
 * inside one GestureHistory::Step. Readout changes repaint only the readout box.
 */
#include "ui/modulation/DrawContainer.h"

#include "core/GestureHistory.h"
#include "modulation/SourceTree.h"
#include "ui/controls/Palette.h"
#include "ui/modulation/ChoiceStrip.h"

namespace
{
// Layout in pixels; presetStep minus presetSize leaves a 6-pixel gap between preset buttons.
constexpr int resetWidth = 90, rowHeight = 36, presetSize = 36, presetStep = 42, selectorWidth = 150, viewTop = 70;
} // namespace

DrawContainer::DrawContainer (LFOProcessor& lfoProcessorToUse, juce::AudioProcessorValueTreeState& apvtsToUse,
                              juce::UndoManager& um)
    : draw (lfoProcessorToUse, apvtsToUse, um),
      lfoProcessor (lfoProcessorToUse),
      apvts (apvtsToUse),
      follower (apvtsToUse, { SourceTree::wtPoints, SourceTree::wtExp }, [this] { followTree(); })
{
    setOpaque (true);
    addAndMakeVisible (draw);

    resetButton.onClick = [this] { draw.reset(); };
    addAndMakeVisible (resetButton);

    // The items get ids 1 and 2, which curveTypeChanged and onCurveTypeChanged rely on.
    ChoiceStrip::fill (curveTypeCombo, { "Expon", "Parabolic" }, "Curve Type");
    curveTypeSelector = ChoiceStrip::makeStrip (curveTypeCombo, 45);
    addAndMakeVisible (*curveTypeSelector);

    // A reload shows the law it found; only a click on the strip changes it.
    draw.onCurveTypeChanged = [this] (int id)
    {
        // dontSendNotification keeps curveTypeChanged from running, so showing a loaded law writes
        // nothing back.
        curveTypeCombo.setSelectedId (id, juce::dontSendNotification);
        curveTypeSelector->showSelection();
    };
    // Only the readout box is repainted, not the whole panel.
    draw.onReadoutChanged = [this] { repaint (getReadoutBounds()); };
    curveTypeCombo.onChange = [this] { curveTypeChanged(); };

    for (const auto& preset : DrawModel::presetButtons)
    {
        auto* b = presetButtons.add (new juce::DrawableButton (preset.name, juce::DrawableButton::ImageOnButtonBackground));
        const auto image = createPresetImage (preset.shape);
        b->setImages (image.get());
        b->setTooltip (preset.name);
        // The preset is captured by value, so each button keeps its own shape and law.
        b->onClick = [this, preset]
        {
            // The shape under the law in force, then the button's law, both now and as one undo step:
            // nothing of the click is left queued.
            const GestureHistory::Step oneStep;
            draw.makeStandardCurve (preset.shape);
            // Sync notification runs curveTypeChanged inside the step; when the law already
            // matches, it returns without writing.
            curveTypeCombo.setSelectedId (preset.curveType, juce::sendNotificationSync);
        };
        addAndMakeVisible (b);
    }
}

DrawContainer::~DrawContainer()
{
    // Cleared first so nothing during teardown reaches curveTypeChanged.
    curveTypeCombo.onChange = nullptr;
}

//==============================================================================
void DrawContainer::changeLFO (int n)
{
    // Other numbers leave the view on its current source.
    if (n < 1 || n > 8)
        return;

    draw.lfoName = juce::String (n);
    draw.lfo = lfoProcessor.getLfo (draw.lfoName);
    // The follower must point at the new source before the reload, so later changes to its tree
    // are seen.
    follower.follow (draw.lfoName);
    draw.getWavetableFromString();
}

void DrawContainer::refreshUI()
{
    // getWavetableFromString only reads the tree, so this writes nothing.
    draw.getWavetableFromString();
}

void DrawContainer::visibilityChanged()
{
    // A hidden editor follows no source.
    if (! isVisible())
        follower.follow ({});
}

void DrawContainer::followTree()
{
    // The view's own writes come back here too: reload only when the tree holds another curve.
    const auto& state = draw.getState();
    const auto points = SourceTreeAccess::read (apvts, draw.lfoName, SourceTree::wtPoints, SourceTree::defaultPoints);
    const auto curve = SourceTreeAccess::read (apvts, draw.lfoName, SourceTree::wtExp, SourceTree::defaultCurve);
    if (points.toString() != DrawModel::pointsText (state) || curve.toString() != DrawModel::curveText (state))
        draw.getWavetableFromString();
}

void DrawContainer::curveTypeChanged()
{
    const int id = curveTypeCombo.getSelectedId();
    // Id 0 (nothing selected) or any other id is ignored.
    if (id != 1 && id != 2)
        return;

    // A reload selects the law it found: that needs no write.
    const bool wanted = DrawModel::expModeForCurveType (id);
    if (wanted == draw.expMode)
        return;

    draw.expMode = wanted;
    // The write opens its own step; the reload then shows the handles and law the parser made of
    // the new texts, and its selector callback sends no notification, so this does not run again.
    draw.writeWavetableString (true, true);
    draw.getWavetableFromString();
}

//==============================================================================
juce::Rectangle<int> DrawContainer::getReadoutBounds() const
{
    const int left = curveTypeSelector->getRight() + 5;
    const int right = resetButton.getX() - 5;
    // Width clamps at 0 when the selector reaches past the Reset button; the box is 35 pixels
    // high.
    return { left, 0, std::max (0, right - left), 35 };
}

void DrawContainer::paint (juce::Graphics& g)
{
    g.fillAll (Palette::panelColour);
    g.setColour (Palette::secondaryColour);
    g.setFont (15.0f);
    // The box is narrower than the text at full width: squeeze it rather than cut it.
    g.drawFittedText (draw.readoutText, getReadoutBounds(), juce::Justification::centred, 1, 0.5f);
}

void DrawContainer::resized()
{
    const int w = getWidth(), h = getHeight();
    // Right-aligned; on a view narrower than 90 pixels it starts at x 0.
    resetButton.setBounds (w - std::min (w, resetWidth), 0, resetWidth, rowHeight);

    const int last = presetButtons.size() - 1;
    // The last button sits at the right edge and each earlier one 42 pixels further left, clamped
    // at 0: with w 400 and eight buttons, button 7 is at x 364 and button 0 at 364 - 7 * 42 = 70.
    for (int i = 0; i <= last; ++i)
        presetButtons[i]->setBounds (std::max (0, w - std::min (w, presetSize) - presetStep * (last - i)), 35,
                                     presetSize, presetSize);

    // The selector starts at the first preset's x but on the top row, so it never covers the
    // presets.
    curveTypeSelector->setBounds (presetButtons[0]->getX(), 0, selectorWidth, rowHeight);
    draw.setBounds (0, viewTop, w, std::max (0, h - viewTop));
}

//==============================================================================
std::unique_ptr<juce::Drawable> DrawContainer::createPresetImage (int shape)
{
    constexpr float size = 72.0f, margin = 10.0f;
    // Maps a unit square into the 72-pixel box inside a 10-pixel margin with y flipped: (0, 0)
    // goes to (10, 62) and (1, 1) to (62, 10).
    const auto place = [=] (double x01, double y01)
    {
        return juce::Point<float> ((float) (margin + x01 * (size - 2 * margin)),
                                   (float) (margin + (1.0 - y01) * (size - 2 * margin)));
    };

    juce::Path path;
    if (shape == 1 || shape == 2)
    {
        // The two bending presets as the waves they stand for.
        for (int i = 0; i <= 64; ++i)
        {
            // 65 samples cover one full turn, so the path ends at the height it started.
            const double angle = juce::MathConstants<double>::twoPi * i / 64.0;
            const auto p = place (i / 64.0, 0.5 + 0.5 * (shape == 1 ? std::sin (angle) : std::cos (angle)));
            i == 0 ? path.startNewSubPath (p) : path.lineTo (p);
        }
    }
    else
    {
        // Other shapes are drawn as straight lines between the preset's points; their handles are
        // ignored.
        DrawModel::DrawState s;
        DrawModel::makeStandardCurve (s, shape);
        for (int i = 0; i < s.points.size(); ++i)
        {
            const auto p = place (s.points[i].x / DrawModel::lastX, s.points[i].y);
            i == 0 ? path.startNewSubPath (p) : path.lineTo (p);
        }
    }

    auto image = std::make_unique<juce::DrawablePath>();
    image->setPath (path);
    // A transparent fill, so only the 5-pixel white stroke shows.
    image->setFill (juce::FillType (juce::Colours::transparentBlack));
    image->setStrokeFill (juce::FillType (juce::Colours::white));
    image->setStrokeType (juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}

//==============================================================================
bool DrawContainer::repaintWhatMoved()
{
    return draw.repaintIfMoved();
}

void DrawContainer::paletteChanged()
{
    draw.paletteChanged();
    repaint();
}
