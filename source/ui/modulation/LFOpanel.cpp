/*
 * Builds the modulation panel: eight source strips stacked in one place with only the chosen one
 * visible, and three editors from the factories, also stacked, of which at most one is shown.
 * Choosing a source (comboBoxChanged) shows its strip and reads its shape parameter;
 * handleShapeChange maps that shape to an editor and asks it to show the source. Shape changes
 * noted on other threads reach handleShapeChange through the timer, which polls every strip. The
 * chooser box is owned here but never added as a child.
 */
#include "ui/modulation/LFOpanel.h"

#include <cmath>

#include "ui/controls/Palette.h"
#include "ui/modulation/SourceEditorPlaceholder.h"

using namespace juce;

namespace
{
// A missing factory and a factory that returns nullptr both give a placeholder titled with the
// editor's name, so no editor slot is null once construction ends.
std::unique_ptr<SourceEditor> makeEditor (const SourceEditorFactories::Factory& factory, const char* title,
                                          LFOProcessor& engine, AudioProcessorValueTreeState& tree,
                                          UndoManager& undo)
{
    std::unique_ptr<SourceEditor> editor;
    if (factory)
        editor = factory (engine, tree, undo);
    if (editor == nullptr)
        editor = std::make_unique<SourceEditorPlaceholder> (title);
    return editor;
}
} // namespace

LFOpanel::LFOpanel (LFOProcessor& engine, AudioProcessorValueTreeState& tree, UndoManager& undo, InfoLine& line,
                    const SourceEditorFactories& editors)
    : lfoProcessor (engine), apvts (tree), undoManager (undo), infoLine (line)
{
    setWantsKeyboardFocus (true);
    setOpaque (false);

    // Strip n is named String (n), so its parameter IDs end in n and its sourceNumber is n; its
    // shape callback goes to handleShapeChange.
    for (int n = 1; n <= (int) lfoControls.size(); ++n)
    {
        auto strip = std::make_unique<LfoControls> (lfoProcessor, apvts,
                                                    [this] (int shape, int lfo) { handleShapeChange (shape, lfo); },
                                                    String (n), infoLine);
        addAndMakeVisible (*strip);
        // Every strip starts hidden; comboBoxChanged shows the chosen one.
        strip->setVisible (false);
        lfoControls[(size_t) (n - 1)] = std::move (strip);
    }

    // Not a child: the source selector strip stands in for it.
    lfoChooser = std::make_unique<ComboBox>();
    lfoChooser->setEditableText (false);
    lfoChooser->setJustificationType (Justification::centred);
    lfoChooser->setTextWhenNothingSelected (translate ("Choose LFO"));
    lfoChooser->setTextWhenNoChoicesAvailable (translate ("(no choices)"));
    for (int n = 1; n <= 8; ++n)
        lfoChooser->addItem (String (n), n);
    lfoChooser->addListener (this);
    lfoChooser->setName ("LfoChoice");
    // Nothing is left queued from construction: source 1 is shown below, once the editors exist.
    lfoChooser->setSelectedId (1, dontSendNotification);
    // This runs alongside the listener added above; a user choice triggers both.
    lfoChooser->onChange = [this] { repaint(); };

    drawContainer = makeEditor (editors.draw, "Draw", lfoProcessor, apvts, undoManager);
    addAndMakeVisible (*drawContainer);
    drawContainer->setVisible (false);

    stepSeqContainer = makeEditor (editors.stepSeq, "Step", lfoProcessor, apvts, undoManager);
    addAndMakeVisible (*stepSeqContainer);
    stepSeqContainer->setVisible (false);

    chaosContainer = makeEditor (editors.chaos, "Chaos", lfoProcessor, apvts, undoManager);
    addAndMakeVisible (*chaosContainer);
    chaosContainer->setVisible (false);

    // Shows source 1 now that all three editors exist; before this, showFor would return without
    // showing anything.
    comboBoxChanged (lfoChooser.get());
    // Every shapeHandOverMs milliseconds the timer collects shape changes that strips noted off
    // the message thread.
    startTimer (shapeHandOverMs);
}

LFOpanel::~LFOpanel()
{
    // The timer stops first so timerCallback cannot reach strips being destroyed, and the listener
    // comes off before the chooser is destroyed.
    stopTimer();
    lfoChooser->removeListener (this);
    lfoChooser.reset();
    chaosContainer.reset();
    stepSeqContainer.reset();
    drawContainer.reset();
    for (auto& strip : lfoControls)
        strip.reset();
}

//==============================================================================
LFOpanel::Layout LFOpanel::layoutFor (int w, int h)
{
    // Example: for 600 x 200 the strip is at (8, 40), 120 x 160; the draw editor is at (154, 4),
    // 438 x 192; the others are inset to (160, 8), 426 x 184.
    const int top = (int) ((float) h * 0.2f);
    Layout l;
    l.strip = { 8, top, 120, jmax (0, h - top) };
    // jmax keeps sizes at zero or more when the panel is narrower than 162 or shorter than 8
    // pixels.
    l.drawEditor = { 8 + 120 + 26, 4, jmax (0, w - 162), jmax (0, h - 8) };
    l.otherEditors = l.drawEditor.reduced (6, 4);
    return l;
}

void LFOpanel::resized()
{
    const auto l = layoutFor (getWidth(), getHeight());
    for (auto& strip : lfoControls)
        strip->setBounds (l.strip);
    drawContainer->setBounds (l.drawEditor);
    stepSeqContainer->setBounds (l.otherEditors);
    chaosContainer->setBounds (l.otherEditors);
}

void LFOpanel::paint (Graphics& g)
{
    g.setColour (Palette::panelColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 20.0f);
    g.setColour (Colours::white);
    g.setFont (18.0f);
    g.drawFittedText ("MOD", { 5, 0, 50, 40 }, Justification::centred, 1);
}

//==============================================================================
void LFOpanel::hideEditors()
{
    for (auto* editor : { drawContainer.get(), stepSeqContainer.get(), chaosContainer.get() })
        if (editor != nullptr)
            editor->setVisible (false);
}

void LFOpanel::showFor (SourceEditor* editor, int lfo)
{
    hideEditors();
    // Until all three editors exist (during construction) the source takes its kind, nothing is shown.
    if (drawContainer == nullptr || stepSeqContainer == nullptr || chaosContainer == nullptr || editor == nullptr)
        return;
    editor->setVisible (true);
    editor->showSource (lfo);
}

SourceEditor* LFOpanel::visibleEditor() const
{
    // Checked in draw, step, chaos order; showFor hides all before showing one, so at most one is
    // visible.
    for (auto* editor : { drawContainer.get(), stepSeqContainer.get(), chaosContainer.get() })
        if (editor != nullptr && editor->isVisible())
            return editor;
    return nullptr;
}

LfoControls* LFOpanel::stripFor (int n) const
{
    // nullptr for 0 (nothing selected in the chooser) and for any number past eight.
    return n >= 1 && n <= (int) lfoControls.size() ? lfoControls[(size_t) (n - 1)].get() : nullptr;
}

void LFOpanel::comboBoxChanged (ComboBox* box)
{
    // The editors are hidden even when another box called; the strips then stay as they were.
    hideEditors();
    if (box != lfoChooser.get())
        return;

    for (auto& strip : lfoControls)
        strip->setVisible (false);

    const int id = lfoChooser->getSelectedId();
    auto* strip = stripFor (id);
    if (strip == nullptr)
        return;

    currentName = String (id);
    // Only the chaos editor is re-laid out on a source change, even while it is hidden.
    chaosContainer->resized();

    // Only the editor the shape asks for loads the source (handleShapeChange); the hidden ones stay idle.
    strip->setVisible (true);
    // The shape as the parameter holds it now; the strip's box follows the parameter a moment later when a
    // host changed it from another thread.
    const auto* shape = apvts.getRawParameterValue (strip->shapeId.getParamID());
    // A missing parameter reads as shape 0, the drawn editor.
    const float value = shape != nullptr ? shape->load() : 0.0f;
    // A non-finite shape leaves every editor hidden; a finite one is clamped to ±1000 so the int
    // cast cannot overflow, and any value outside 0..2 shows no editor.
    if (std::isfinite (value))
        handleShapeChange ((int) jlimit (-1000.0f, 1000.0f, value), id);
}

void LFOpanel::handleShapeChange (int shape, int lfo)
{
    // Only the shown source's editor changes; the engine gives every source its kind itself, from its shape
    // parameter, whoever set it and whether or not it is shown. Showing writes nothing.
    if (lfoChooser == nullptr || lfo != lfoChooser->getSelectedId())
        return;

    // Every editor is hidden first, so an unknown shape leaves the panel with no editor shown.
    hideEditors();

    switch (shape)
    {
        // The numbers follow the shape box's items: 0 Draw, 1 Chaos, 2 Step.
        case 0: showFor (drawContainer.get(), lfo); break;
        case 1: showFor (chaosContainer.get(), lfo); break;
        case 2: showFor (stepSeqContainer.get(), lfo); break;
        default: break;
    }
}

void LFOpanel::timerCallback()
{
    // Each strip forwards at most one waiting change, read again from its parameter, and
    // handleShapeChange drops it unless that strip's source is the one shown.
    for (auto& strip : lfoControls)
        strip->deliverPendingShape();
}
