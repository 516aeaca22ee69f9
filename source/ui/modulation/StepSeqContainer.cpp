/*
 * Lays out the step view under two rows of controls: step count, mode, randomise, scramble, reset
 * and four slide buttons. Each control edit opens its own undo step through GestureHistory,
 * changes the view's state or writes the source's tree, and has the engine reload the source.
 * refreshUI goes the other way, reading count, mode and steps from the tree without writing or
 * notifying. The follower calls followTree after undo, redo or loads, which reloads only when the
 * tree differs from what the view shows.
 */
#include "ui/modulation/StepSeqContainer.h"

#include "core/GestureHistory.h"
#include "modulation/SourceTree.h"
#include "ui/controls/Palette.h"
#include "ui/modulation/ChoiceStrip.h"
#include "ui/modulation/EditorMath.h"

namespace
{
// Pixels: right-hand button width, row height, square slide buttons, and the step view's top below
// the two rows (2 x 35 = 70).
constexpr int buttonWidth = 90, rowHeight = 35, slideSize = 35, viewTop = 70;

// A freshly seeded generator for each press, so repeated randomise or scramble presses give
// different results.
juce::Random seededRandom()
{
    juce::Random r;
    r.setSeedRandomly();
    return r;
}
} // namespace

// stepSeq keeps a reference to lfoTreeName and so sees each later change of it; the follower
// watches the step text, count and mode properties.
StepSeqContainer::StepSeqContainer (juce::AudioProcessorValueTreeState& apvtsToUse, LFOProcessor& lfoProcessorToUse,
                                    juce::UndoManager& um)
    : stepSeq (apvtsToUse, lfoTreeName, &um),
      lfoProcessor (lfoProcessorToUse),
      undoManager (um),
      follower (apvtsToUse, { SourceTree::steps, SourceTree::numSteps, SourceTree::stepsSeqMode }, [this] { followTree(); })
{
    setOpaque (true);

    stepSeq.onWritten = [this] { lfoProcessor.reloadSource (lfoIndex); };
    addAndMakeVisible (stepSeq);

    ChoiceStrip::fill (modeBox, { "Cycle", "Step" });
    // Only a click on the strip changes the mode; the box shows the stored one without a change message.
    modeBox.onChange = [this] { modeChanged(); };
    modeSelector = ChoiceStrip::makeStrip (modeBox, 21);
    addAndMakeVisible (*modeSelector);

    numStepsBox.setLookAndFeel (&numberBoxLookAndFeel);
    numStepsBox.setTooltip ("Number of Steps");
    numStepsBox.setColour (juce::Label::backgroundColourId, juce::Colour (0x80555555));
    // A drag opens one "StepNumBars" step at its start; countDragged then keeps stepCountChanged
    // from opening another for each value it passes.
    numStepsBox.onDragStart = [this]
    {
        countDragged = true;
        GestureHistory::beginStep (undoManager, "StepNumBars");
    };
    numStepsBox.onDragEnd = [this] { countDragged = false; };
    // The box's own handler ends a typed edit; the count follows it.
    numStepsBox.onValueChange = [this, endEdit = numStepsBox.onValueChange]
    {
        if (endEdit != nullptr)
            endEdit();
        stepCountChanged();
    };
    addAndMakeVisible (numStepsBox);

    randomButton.onClick = [this] { editSteps ([] (auto& s) { auto r = seededRandom(); StepSeqModel::randomise (s, r); }); };
    scrambleButton.onClick = [this] { editSteps ([] (auto& s) { auto r = seededRandom(); StepSeqModel::scramble (s, r); }); };
    resetButton.onClick = [this] { editSteps (StepSeqModel::resetSteps); };
    for (auto* b : { &randomButton, &scrambleButton, &resetButton })
        addAndMakeVisible (b);

    // The four slide buttons: tooltip, arrow direction as a unit vector (y grows downwards) and
    // the model edit a click applies.
    const struct
    {
        juce::DrawableButton& button;
        const char* tooltip;
        float dx, dy;
        void (*edit) (StepSeqModel::StepState&);
    } slides[] = {
        { slideUpButton, "Slide Steps Up", 0.0f, -1.0f, StepSeqModel::slideUp },
        { slideDownButton, "Slide Steps Down", 0.0f, 1.0f, StepSeqModel::slideDown },
        { slideRightButton, "Slide Steps Right", 1.0f, 0.0f, StepSeqModel::slideRight },
        { slideLeftButton, "Slide Steps Left", -1.0f, 0.0f, StepSeqModel::slideLeft },
    };
    for (const auto& slide : slides)
    {
        const auto image = createArrowImage (slide.dx, slide.dy);
        slide.button.setImages (image.get());
        slide.button.setTooltip (slide.tooltip);
        slide.button.onClick = [this, edit = slide.edit] { editSteps (edit); };
        addAndMakeVisible (slide.button);
    }

    // Shows the stored count and mode before any changeLFO points the editor at a source.
    refreshUI();
}

StepSeqContainer::~StepSeqContainer()
{
    // The callbacks are cleared so the boxes cannot call back into the container while it is
    // destroyed, and the box drops its look-and-feel pointer.
    modeBox.onChange = nullptr;
    numStepsBox.onValueChange = nullptr;
    numStepsBox.setLookAndFeel (nullptr);
}

//==============================================================================
int StepSeqContainer::storedMode() const
{
    return EditorMath::readInt (stepSeq.readProperty (SourceTree::stepsSeqMode, SourceTree::defaultStepsSeqMode), 1);
}

int StepSeqContainer::storedCount() const
{
    return StepSeqModel::readStepCount (stepSeq.readProperty (SourceTree::numSteps, SourceTree::defaultNumSteps));
}

void StepSeqContainer::changeLFO (int n)
{
    if (n < 1 || n > 8)
        return;

    lfoIndex = n;
    // The view's lfo, the tree name and the follower all switch before refreshUI reads the new
    // source's tree.
    stepSeq.lfo = lfoProcessor.getLfo (juce::String (n));
    lfoTreeName = "LFO_" + juce::String (n);
    follower.follow (juce::String (n));
    refreshUI();
}

void StepSeqContainer::refreshUI()
{
    // Shows what the tree holds and writes nothing: the engine derives the source from the same tree.
    lfoTreeName = "LFO_" + juce::String (lfoIndex);
    const int count = storedCount();
    const int modeId = storedMode();
    // dontSendNotification keeps modeChanged and stepCountChanged from running, so showing a
    // source opens no undo step and writes nothing.
    numStepsBox.setValue (count, juce::dontSendNotification);
    modeBox.setSelectedId (modeId, juce::dontSendNotification);
    modeSelector->showSelection();
    if (const int mode = StepSeqModel::modeForId (modeId); mode >= 0)
        stepSeq.state.stepMode = mode;
    stepSeq.showNumBars (count);
}

void StepSeqContainer::visibilityChanged()
{
    // A hidden editor follows no source.
    if (! isVisible())
        follower.follow ({});
}

void StepSeqContainer::followTree()
{
    // The view's own writes come back here too: reload only when the tree holds something else.
    const auto& state = stepSeq.state;
    // After undo restores an older step text it no longer matches stepsText (state.steps), so the
    // view reloads; its own writes match and are skipped.
    const auto text = stepSeq.readProperty (SourceTree::steps, SourceTree::defaultStepsText()).toString();
    if (text != StepSeqModel::stepsText (state.steps) || storedCount() != state.numBars
        || StepSeqModel::modeForId (storedMode()) != state.stepMode)
        refreshUI();
}

//==============================================================================
void StepSeqContainer::modeChanged()
{
    const int id = modeBox.getSelectedId();
    const int mode = StepSeqModel::modeForId (id);
    // A stored mode that is no item selects nothing: keep it rather than overwrite it.
    if (mode < 0)
        return;

    // One "StepMode" step per click; the engine reloads only with a shown source, since
    // writeProperty drops the write otherwise.
    GestureHistory::beginStep (undoManager, "StepMode");
    stepSeq.writeProperty (SourceTree::stepsSeqMode, id);
    stepSeq.state.stepMode = mode;
    if (stepSeq.hasSource())
        lfoProcessor.reloadSource (lfoIndex);
}

void StepSeqContainer::stepCountChanged()
{
    // If the box already holds the stored count, say 16 after refreshUI set it, only the view
    // follows and nothing is written.
    const int n = StepSeqModel::clampStepCount (numStepsBox.getValue());
    if (n == storedCount())
    {
        // The box follows the tree (a source change, undo, redo): nothing to write.
        stepSeq.showNumBars (n);
        return;
    }

    // A drag opened its transaction at its start; a typed count is a step of its own.
    if (! countDragged)
        GestureHistory::beginStep (undoManager, "StepNumBars");
    stepSeq.setNumBars (n);
}

void StepSeqContainer::editSteps (const std::function<void (StepSeqModel::StepState&)>& edit)
{
    // Each button press is a gesture of its own: one undo step.
    GestureHistory::beginStep (undoManager, "Step");
    // The edit changes the view's state in place; writeStepsString then stores every step in the
    // tree and has the engine reload.
    edit (stepSeq.state);
    stepSeq.writeStepsString();
}

//==============================================================================
void StepSeqContainer::paint (juce::Graphics& g)
{
    g.fillAll (Palette::panelColour);
}

void StepSeqContainer::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto left = [] (int x) { return std::max (0, x); };
    // Width 600 gives x1 = 510: slide buttons at 467, 424, 381 and 338, 43 px apart, the count box
    // at 280; left() keeps narrow layouts at 0 or more.
    const int x1 = left (w - buttonWidth);

    resetButton.setBounds (x1, 0, buttonWidth, rowHeight);
    slideUpButton.setBounds (left (x1 - 43), 0, slideSize, slideSize);
    slideDownButton.setBounds (left (x1 - 86), 0, slideSize, slideSize);
    slideLeftButton.setBounds (left (x1 - 129), 0, slideSize, slideSize);
    slideRightButton.setBounds (left (x1 - 172), 0, slideSize, slideSize);
    numStepsBox.setBounds (left (slideRightButton.getX() - 58), 5, 50, 25);

    randomButton.setBounds (x1, rowHeight, buttonWidth, rowHeight);
    scrambleButton.setBounds (left (x1 - 98), rowHeight, buttonWidth, rowHeight);
    modeSelector->setBounds (left (x1 - 238), rowHeight, 132, rowHeight);

    stepSeq.setBounds (0, viewTop, w, std::max (0, h - viewTop));
    repaint();
}

std::unique_ptr<juce::Drawable> StepSeqContainer::createArrowImage (float dx, float dy)
{
    // Drawn pointing right on a 200 x 200 square, then turned.
    juce::Path arrow;
    arrow.addArrow ({ 40.0f, 100.0f, 160.0f, 100.0f }, 28.0f, 90.0f, 60.0f);
    // atan2 turns the right-pointing arrow about the square's centre: (1, 0) keeps it, (0, -1)
    // turns it -90 degrees, upwards on screen.
    arrow.applyTransform (juce::AffineTransform::rotation (std::atan2 (dy, dx), 100.0f, 100.0f));

    auto image = std::make_unique<juce::DrawablePath>();
    image->setPath (arrow);
    image->setFill (juce::FillType (juce::Colours::white));
    return image;
}

//==============================================================================
bool StepSeqContainer::repaintWhatMoved()
{
    return stepSeq.repaintIfMoved();
}
