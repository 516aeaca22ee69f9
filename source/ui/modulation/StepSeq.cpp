/*
 * Mouse gestures change state.steps through StepSeqModel and write the whole step text into the
 * shown source's tree, then call onWritten so the engine reloads the source; loading goes the
 * other way, parsing the tree's text into state. Paint draws the bars, the current-step column and
 * the centre line, and keeps the column it painted so the refresh timer repaints only when the
 * step moves.
 */
#include "ui/modulation/StepSeq.h"

#include "core/GestureHistory.h"
#include "modulation/SourceTree.h"
#include "ui/controls/Palette.h"
#include "ui/modulation/SourceTreeAccess.h"

StepSeq::StepSeq (juce::AudioProcessorValueTreeState& apvtsToUse, const juce::String& treeName, juce::UndoManager* um)
    : apvts (apvtsToUse), lfoTreeName (treeName), undoManager (um)
{
    setOpaque (true);
}

StepSeq::~StepSeq() = default;

//==============================================================================
void StepSeq::writeProperty (const juce::Identifier& key, const juce::var& value)
{
    // Without a shown source (empty name or "LFO_0") the write is dropped: a gesture still changes
    // the view's state, but no tree.
    if (! hasSource())
        return;
    SourceTreeAccess::write (apvts, sourceId(), key, value, undoManager);
}

juce::var StepSeq::readProperty (const juce::Identifier& key, const juce::var& fallback) const
{
    return hasSource() ? SourceTreeAccess::read (apvts, sourceId(), key, fallback) : fallback;
}

void StepSeq::writeStepsString()
{
    writeProperty (SourceTree::steps, StepSeqModel::stepsText (state.steps));
    if (hasSource() && onWritten != nullptr)
        onWritten();
    repaint();
}

void StepSeq::getStepsFromString()
{
    // Zeroed first, so without an lfo the view shows all-zero steps rather than the previous
    // source's.
    state.steps.fill (0.0f);
    if (lfo != nullptr)
        StepSeqModel::loadFromSource (state, parser, readProperty (SourceTree::steps, SourceTree::defaultStepsText()).toString());
    repaint();
}

void StepSeq::showNumBars (int n)
{
    if (lfoTreeName == "LFO_0")
        return;
    state.numBars = StepSeqModel::clampStepCount (n);
    // barWidth follows the new count at once; paint recomputes it from the bounds anyway.
    barWidth = width / (float) state.numBars;
    getStepsFromString();
}

void StepSeq::setNumBars (int n)
{
    if (lfoTreeName == "LFO_0")
        return;
    writeProperty (SourceTree::numSteps, StepSeqModel::clampStepCount (n));
    if (hasSource() && onWritten != nullptr)
        onWritten();
    showNumBars (n);
}

//==============================================================================
void StepSeq::mouseDown (const juce::MouseEvent&)
{
    StepSeqModel::beginGesture (state);
    if (hasSource())
        GestureHistory::beginStep (*undoManager, "Step");
    writeStepsString();
}

void StepSeq::mouseDrag (const juce::MouseEvent& e)
{
    StepSeqModel::dragTo (state, e.position.x, e.position.y, (float) getWidth(), (float) getHeight());
    writeStepsString();
}

void StepSeq::mouseUp (const juce::MouseEvent&)
{
    if (hasSource())
        GestureHistory::beginStep (*undoManager, "Step");
    writeStepsString();
}

//==============================================================================
void StepSeq::paint (juce::Graphics& g)
{
    g.fillAll (Palette::panelColour);

    width = (float) getWidth();
    height = (float) getHeight();
    centreY = height * 0.5f;
    const int bars = StepSeqModel::clampStepCount (state.numBars);
    barWidth = width / (float) bars;

    g.setColour (Palette::primaryColour);
    for (int i = 0; i < bars; ++i)
        g.fillRect (StepSeqModel::barBounds (i, state.steps[(size_t) i], width, height, bars));

    const auto column = currentStepNow();
    // paintedStep is kept only when the whole view is painted: a partial paint may not have
    // covered the column, so repaintIfMoved keeps asking until a full one does.
    if (g.getClipBounds().contains (getLocalBounds()))
        paintedStep = column;
    if (column)
    {
        g.setColour (Palette::secondaryColour.withAlpha ((juce::uint8) 0x66));
        g.fillRect (*column);
    }

    const auto dashes = StepSeqModel::centreLineDashes (width, bars);
    g.setColour (Palette::secondaryColour);
    // A positive gap length in dashes[1] gives a dashed centre line; otherwise the line is solid.
    if (dashes[1] > 0.0f)
        g.drawDashedLine ({ 0.0f, centreY, width, centreY }, dashes.data(), 2, 1.0f);
    else
        g.drawLine (0.0f, centreY, width, centreY, 1.0f);
}

std::optional<juce::Rectangle<float>> StepSeq::currentStepNow() const
{
    // No column without a shown source or while it is off, so paint draws none.
    if (lfo == nullptr || ! lfo->isOn)
        return std::nullopt;
    return StepSeqModel::currentStepBounds (lfo->curStep, (float) getWidth(), (float) getHeight(),
                                            StepSeqModel::clampStepCount (state.numBars));
}

bool StepSeq::repaintIfMoved()
{
    // Compares the optionals themselves, so a source turning on or off counts as a move just as a
    // new step does.
    if (currentStepNow() == paintedStep)
        return false;
    repaint();
    return true;
}
