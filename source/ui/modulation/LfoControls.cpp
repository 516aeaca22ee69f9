#include "ui/modulation/LfoControls.h"

#include <cmath>

#include "core/ParameterTable.h"
#include "ui/controls/Icons.h"
#include "ui/controls/Palette.h"
#include "ui/modulation/ShapeImages.h"

using namespace juce;

namespace
{
ParameterID sourceId (const char* base, const String& n)
{
    return { base + n, 1 };
}

// The knob's travel and step; the parameter's own skew is kept so the knob feels the same wherever the
// host shows it. The value box under the knob follows.
void setKnobRange (ParamPanel& panel, double start, double end, double interval)
{
    const auto skew = panel.knob->getSkewFactor();
    panel.knob->setNormalisableRange ({ start, end, interval, skew });
    panel.numberBox->setNormalisableRange ({ start, end, interval, skew });
}

void prepareChoiceBox (ComboBox& box, std::initializer_list<const char*> items, const char* nothingSelected)
{
    box.setEditableText (false);
    box.setJustificationType (Justification::centred);
    box.setTextWhenNothingSelected (translate (nothingSelected));
    box.setTextWhenNoChoicesAvailable (translate ("(no choices)"));
    int id = 1;
    for (auto* item : items)
        box.addItem (translate (item), id++);
}
} // namespace

LfoControls::LfoControls (LFOProcessor& engine, AudioProcessorValueTreeState& treeToUse,
                          std::function<void (int, int)> shapeHandler, String name, InfoLine& line)
    : isOnId (sourceId ("isOn_lfo-", name)),
      syncId (sourceId ("syncChoice_lfo-", name)),
      shapeId (sourceId ("shape_lfo-", name)),
      rateId (sourceId ("rate_lfo-", name)),
      freqId (sourceId ("freq_lfo-", name)),
      lfoName (name),
      onShapeChanged (std::move (shapeHandler)),
      tree (treeToUse),
      lfoProcessor (engine),
      infoLine (line)
{
    setOpaque (false);

    // On switch. Its colour is copied now; the main window recolours it on a palette change.
    enableToggle = std::make_unique<ToggleControl> (Icons::getOnOffIcon(), 0.7f, Palette::primaryColour);
    enableToggle->setClickingTogglesState (true);
    enableToggle->setName ("Enable" + lfoName);
    enableToggle->setToggleState (false, dontSendNotification);
    addAndMakeVisible (*enableToggle);
    enableAttachment = std::make_unique<PersonButtonAttachment> (tree, isOnId.getParamID(),
                                                                                         *enableToggle);

    // Freq and Rate share one place; the sync choice shows one of them. Both take dropped sources, so one
    // source can modulate another's speed.
    freqPanel = std::make_unique<ParamPanel> (tree, lfoProcessor, freqId.getParamID(), true, infoLine);
    freqPanel->nameLabel->setText ("Freq", dontSendNotification);
    addAndMakeVisible (*freqPanel);
    setKnobRange (*freqPanel, 0.01, 20.0, 0.01);

    ratePanel = std::make_unique<ParamPanel> (tree, lfoProcessor, rateId.getParamID(), true, infoLine);
    ratePanel->nameLabel->setText ("Rate", dontSendNotification);
    addAndMakeVisible (*ratePanel);
    setKnobRange (*ratePanel, 0.0, 31.0, 1.0);

    // Shape: three picture buttons over the box (index 0 drawn, 1 random, 2 steps; ids one more).
    shapeCombo = std::make_unique<ComboBox>();
    shapeCombo->setName ("shapeCombo" + lfoName);
    prepareChoiceBox (*shapeCombo, { "Draw", "Chaos", "Step" }, "");
    shapeSelector = std::make_unique<ComboBoxWrapperImage> (shapeCombo.get(), shapeRadioGroup, "");
    shapeSelector->marginX = 0.0f;
    shapeSelector->marginY = 0.0f;
    const char* shapeTips[] = { "Draw", "Chaos", "Step" };
    for (int i = 0; i < 3; ++i)
        if (auto* button = shapeSelector->getImageButton (i))
        {
            const auto image = ShapeImages::create (i);
            button->setImages (image.get());
            button->setTooltip (shapeTips[i]);
        }
    addAndMakeVisible (*shapeSelector);
    shapeAttachment = std::make_unique<PersonComboBoxAttachment> (tree, shapeId.getParamID(),
                                                                                           *shapeCombo);
    tree.addParameterListener (shapeId.getParamID(), this);

    // Free/Sync. The rule goes on before the attachment, whose first update then applies it.
    syncCombo = std::make_unique<ComboBox>();
    syncCombo->setName ("SyncChoice" + lfoName);
    prepareChoiceBox (*syncCombo, { "Free", "Sync" }, "Choose Sync");
    syncCombo->onChange = [this] { applySyncChoice(); };
    syncAttachment = std::make_unique<PersonComboBoxAttachment> (tree, syncId.getParamID(),
                                                                                          *syncCombo);
    syncSelector = std::make_unique<ComboBoxWrapper> (syncCombo.get(), syncRadioGroup, "");
    syncSelector->marginX = 0.0f;
    syncSelector->marginY = 10.0f;
    addAndMakeVisible (*syncSelector);
}

LfoControls::~LfoControls()
{
    tree.removeParameterListener (shapeId.getParamID(), this);
    cancelPendingUpdate();
}

//==============================================================================
LfoControls::Layout LfoControls::layoutFor (int w, int h)
{
    const int row = (h - 100) / 2;
    const int s = jmin (row, h);
    const int k = jmin (95, h - s);
    Layout l;
    l.shapeSelector = { 0, 2, jmax (0, w), jmax (0, s - 4) };
    l.knob = { w - 70, s, 70, k };
    l.enableToggle = { 13, l.knob.getY() + l.knob.getHeight() / 2 - 13, 32, 32 };
    l.syncSelector = { 0, s + k, w, jmax (0, jmin (h - s - k, row)) };
    return l;
}

void LfoControls::resized()
{
    const auto l = layoutFor (getWidth(), getHeight());
    shapeSelector->setBounds (l.shapeSelector);
    freqPanel->setBounds (l.knob);
    ratePanel->setBounds (l.knob);
    enableToggle->setBounds (l.enableToggle);
    syncSelector->setBounds (l.syncSelector);
}

void LfoControls::applySyncChoice()
{
    const int id = syncCombo->getSelectedId();
    if (id != 1 && id != 2)
        return;
    ratePanel->setVisible (id == 2);
    freqPanel->setVisible (id == 1);
}

//==============================================================================
void LfoControls::parameterChanged (const String& parameterID, float newValue)
{
    if (parameterID != shapeId.getParamID() || ! std::isfinite (newValue))
        return;

    pendingShape.store ((int) jlimit (-1000.0f, 1000.0f, newValue), std::memory_order_release);

    // Posting is allowed here, on the message thread; the audio thread and the host's leave it to the timer.
    if (MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
}

bool LfoControls::deliverPendingShape()
{
    if (pendingShape.exchange (noPendingShape, std::memory_order_acq_rel) == noPendingShape)
        return false;
    // The parameter's value now, not the one noted: later changes may have come in between (one of them on
    // this thread), and the last one decides.
    const auto* value = tree.getRawParameterValue (shapeId.getParamID());
    const float now = value != nullptr ? value->load() : 0.0f;
    if (onShapeChanged && std::isfinite (now))
        onShapeChanged ((int) jlimit (-1000.0f, 1000.0f, now), sourceNumber());
    return true;
}

StringArray LfoControls::getParameterIds() const
{
    return { "LFO_" + lfoName,   isOnId.getParamID(),   freqPanel->paramId, freqPanel->lfoNumId,
             freqPanel->lfoAmountId, ratePanel->paramId, ratePanel->lfoNumId, ratePanel->lfoAmountId,
             shapeId.getParamID(), syncId.getParamID() };
}
