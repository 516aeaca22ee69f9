#include "ui/modulation/LFOpanel.h"

#include <cmath>

#include "core/StateLock.h"
#include "modulation/SourceTree.h"
#include "ui/controls/Palette.h"
#include "ui/modulation/SourceEditorPlaceholder.h"

using namespace juce;

namespace
{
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

    for (int n = 1; n <= (int) lfoControls.size(); ++n)
    {
        auto strip = std::make_unique<LfoControls> (lfoProcessor, apvts,
                                                    [this] (int shape, int lfo) { handleShapeChange (shape, lfo); },
                                                    String (n), infoLine);
        addAndMakeVisible (*strip);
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
    lfoChooser->setSelectedId (1, sendNotificationAsync);
    lfoChooser->onChange = [this] { repaint(); };

    drawContainer = makeEditor (editors.draw, "Draw", lfoProcessor, apvts, undoManager);
    addAndMakeVisible (*drawContainer);
    drawContainer->setVisible (false);
    drawContainer->changeLFO (lfoChooser->getSelectedId());

    stepSeqContainer = makeEditor (editors.stepSeq, "Step", lfoProcessor, apvts, undoManager);
    addAndMakeVisible (*stepSeqContainer);
    stepSeqContainer->setVisible (false);

    chaosContainer = makeEditor (editors.chaos, "Chaos", lfoProcessor, apvts, undoManager);
    addAndMakeVisible (*chaosContainer);
    chaosContainer->setVisible (false);

    startTimer (shapeHandOverMs);
}

LFOpanel::~LFOpanel()
{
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
    const int top = (int) ((float) h * 0.2f);
    Layout l;
    l.strip = { 8, top, 120, jmax (0, h - top) };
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
    for (auto* editor : { drawContainer.get(), stepSeqContainer.get(), chaosContainer.get() })
        if (editor != nullptr && editor->isVisible())
            return editor;
    return nullptr;
}

LfoControls* LFOpanel::stripFor (int n) const
{
    return n >= 1 && n <= (int) lfoControls.size() ? lfoControls[(size_t) (n - 1)].get() : nullptr;
}

void LFOpanel::comboBoxChanged (ComboBox* box)
{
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
    chaosContainer->resized();
    // Steps first: loading the drawn curve into the source also sets its step mode, so it comes last.
    stepSeqContainer->changeLFO (id);
    drawContainer->changeLFO (id);

    strip->setVisible (true);
    // The shape as the parameter holds it now; the strip's box follows the parameter a moment later when a
    // host changed it from another thread.
    const auto* shape = apvts.getRawParameterValue (strip->shapeId.getParamID());
    strip->parameterChanged (strip->shapeId.getParamID(), shape != nullptr ? shape->load() : 0.0f);
}

int LFOpanel::readChaosMode (int lfo)
{
    // The host may replace the state on its own thread meanwhile.
    const ScopedLock stateLock (stateLockOf (apvts));
    const auto sourceTree = apvts.state.getChildWithName (SourceTree::treeType (String (lfo)));
    if (! sourceTree.isValid() || ! sourceTree.hasProperty (SourceTree::chaosMode))
        return 1;
    const double mode = SourceTree::readNumber (sourceTree, SourceTree::chaosMode);
    return std::isfinite (mode) ? (int) jlimit (-1000.0, 1000.0, mode) : 0;
}

void LFOpanel::handleShapeChange (int shape, int lfo)
{
    // Only the shown source takes its shape here; another source takes it when it is shown.
    if (lfoChooser == nullptr || lfo != lfoChooser->getSelectedId())
        return;

    hideEditors();

    // The kind each shape names ("Chaos": the one its tree's ChaosMode names; -1 keeps the kind).
    int kind = -1;
    SourceEditor* editor = nullptr;
    switch (shape)
    {
        case 0:
            kind = 0;
            editor = drawContainer.get();
            break;
        case 1:
            if (const int mode = readChaosMode (lfo); mode >= 1 && mode <= 3)
                kind = chaosModeKinds[mode - 1];
            editor = chaosContainer.get();
            break;
        case 2:
            kind = 1;
            editor = stepSeqContainer.get();
            break;
        default:
            return;
    }

    if (auto* source = lfoProcessor.getLfo (String (lfo)); source != nullptr && kind >= 0)
    {
        source->sourceKind = kind;
        source->generateRandomNumbers();
    }
    showFor (editor, lfo);
}

void LFOpanel::timerCallback()
{
    for (auto& strip : lfoControls)
        strip->deliverPendingShape();
}
