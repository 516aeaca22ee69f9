/*
 * Builds the effect's control surface from a table of twenty-three knobs plus hand-made buttons, a
 * delay-mode chooser, meters and a transpose box, each bound to the value tree through
 * attachments. Changes to the delay mode, the percentage toggle or the MIDI-note toggle all go to
 * setDelayModeUI, which asks DelayModeViews which controls to show and re-grids the Delay knob
 * through setTempoModeUI. A user's click on Triplet or Dotted goes through changeTempoGrid, which
 * also moves the "Delay" parameter. resized places sections and controls by ID through controlFor,
 * and paint draws backgrounds and connector lines, then re-evaluates the grain controls rule.
 * Section panels toggle parameter locks in the preset service, and Ctrl+Alt over the panel asks
 * the owner for the lock masks.
 */
#include "ui/main/MainPanel.h"

#include "core/StateLock.h"
#include "core/ValueTreeHandle.h"
#include "engine/ProcessorObj.h"
#include "presets/PresetService.h"
#include "ui/controls/Icons.h"
#include "ui/controls/Palette.h"
#include "ui/main/ButtonImages.h"
#include "ui/main/DelayModeViews.h"

using namespace juce;

namespace
{
// One knob: the parameter ID, the name shown under it, and its range and step. The constructor,
// knobFor and the destructor all walk this one table, so a knob added here is built, found and
// unhooked without further changes.
struct KnobSpec
{
    const char* id;
    const char* label;
    float min, max, step;
    // A pointer to the MainPanel member that owns the built panel; `this->*slot` turns it into
    // that member, e.g. `del1` for the "Del1" row.
    std::unique_ptr<ParamPanel> MainPanel::*slot;
};

// In the order they are built (and so stacked). The Delay knob is continuous until the tempo view divides it.
const KnobSpec knobSpecs[] = {
    { "Del1", "Delay1", 0.0f, 8000.0f, 0.01f, &MainPanel::del1 },
    { "Del2", "Delay2", 0.0f, 8000.0f, 0.01f, &MainPanel::del2 },
    { "GainFreq", "GrainFreq", 1.0f, 1000.0f, 0.01f, &MainPanel::gainFreq },
    { "ScrubFreq", "Scrub", 0.0f, 100.0f, 0.01f, &MainPanel::scrubFreq },
    { "Randomness", "Rand", 0.0f, 1.0f, 0.01f, &MainPanel::randomness },
    { "HighPassFreq", "FilterCut1", 10.0f, 22000.0f, 0.01f, &MainPanel::highPassFreq },
    { "LowPassFreq", "FilterCut2", 10.0f, 22000.0f, 0.01f, &MainPanel::lowPassFreq },
    { "Feedback", "Feedback", 0.0f, 2.0f, 0.01f, &MainPanel::feedback },
    { "FeedbackAtten", "FeedDamp", 0.0f, 1.0f, 0.01f, &MainPanel::feedbackAtten },
    { "BandWidth", "BandWidth", 0.0f, 1.0f, 0.01f, &MainPanel::bandWidth },
    { "Prefilter", "Prefilter", 0.0f, 1.0f, 0.01f, &MainPanel::prefilter },
    { "DryWet", "DryWet", 0.0f, 1.0f, 0.001f, &MainPanel::dryWet },
    { "InputGain", "InputGain", -72.0f, 36.0f, 0.01f, &MainPanel::inputGain },
    { "Overdrive", "Overdrive", 1.0f, 100.0f, 0.001f, &MainPanel::overdrive },
    { "Delay", "Delay", 0.0f, 20.0f, 0.0f, &MainPanel::delay },
    { "Var", "VarDel", 0.0f, 100.0f, 0.01f, &MainPanel::var },
    { "Pitch", "Pitch", 12.0f, 96.0f, 1.0f, &MainPanel::pitch },
    { "VarPitch", "VarPitch", 0.0f, 100.0f, 0.01f, &MainPanel::varPitch },
    { "Color", "Color", -1.0f, 1.0f, 0.01f, &MainPanel::color },
    { "OutputGain", "OutputGain", -72.0f, 0.0f, 0.01f, &MainPanel::outputGain },
    { "Thresh", "Thresh", -48.0f, 3.0f, 0.01f, &MainPanel::thresh },
    { "Minimum", "Minimum", -72.0f, 0.0f, 0.01f, &MainPanel::minimum },
    { "Release", "Release", 1.0f, 3000.0f, 0.01f, &MainPanel::release },
};

using Picture = std::shared_ptr<const Drawable>;

// A shared picture, so the click handlers below can copy it and keep it alive after the
// constructor's locals are gone.
Picture picture (ButtonImages::Symbol symbol)
{
    return ButtonImages::create (symbol);
}

// The button draws the picture's drawable while the Picture itself keeps ownership of it.
void show (DrawableButton& button, const Picture& image)
{
    button.setImages (image.get());
}

constexpr int chooserRadioGroup = 1234;
} // namespace

//==============================================================================
MainPanel::PanelComponent::PanelComponent (MainPanel* ownerToUse) : owner (ownerToUse)
{
    // Not opaque, because paint lays only a 10% white wash over whatever lies beneath.
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
}

MainPanel::PanelComponent::~PanelComponent() = default;

void MainPanel::PanelComponent::mouseDown (const MouseEvent&)
{
    // Without an owner or a preset service a click does nothing, and the lock flag stays as it
    // was.
    if (owner == nullptr || owner->processor.presetService == nullptr)
        return;

    auto& service = *owner->processor.presetService;
    // Locking adds the section's IDs and unlocking removes them, so two clicks bring the service
    // back to where it started; the flag mirrors only this panel's own clicks.
    if (sectionLocked)
        service.removeLockedIds (sectionParameterIds);
    else
        service.addLockedIds (sectionParameterIds);
    sectionLocked = ! sectionLocked;
    // The lock list is saved with the project.
    if (owner->processor.valueTreeHandler != nullptr)
        LiveState::tellHostItChanged (owner->processor.valueTreeHandler->processor);
    // The main window draws the lock outlines.
    if (auto* window = owner->getParentComponent())
        window->repaint();
    else
        owner->repaint();
}

// The same corner size as MainPanel::paint's section fills, so the mask covers a section's rounded
// shape exactly.
void MainPanel::PanelComponent::paint (Graphics& g)
{
    g.setColour (Colours::white.withMultipliedAlpha (0.1f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), MainPanelLayout::panelCornerSize);
}

//==============================================================================
MainPanel::MainPanel (ProcessorObj& processorToUse, AudioProcessorValueTreeState& treeToUse, InfoLine& line,
                      Owner& ownerToUse)
    : processor (processorToUse),
      tree (treeToUse),
      infoLine (line),
      owner (ownerToUse),
      sectionPanels (makeSectionPanels (this, std::make_index_sequence<numSectionPanels>()))
{
    // The meters read the processor's vmeter; they are made first and added as a child further
    // down.
    meters = std::make_unique<VMeters> (&processor.vmeter);

    setOpaque (true);
    setWantsKeyboardFocus (true);

    // Each knob is added as a child in table order. makeKnob dereferences
    // processor.valueTreeHandler, so that handler must exist before the panel is built.
    for (const auto& k : knobSpecs)
        makeKnob (this->*(k.slot), k.label, k.min, k.max, k.id, k.step);

    using ButtonImages::Symbol;
    // These locals are captured by value in the click handlers below, which keeps the pictures
    // alive after the constructor returns. The two modulation pictures are members instead,
    // because showDelayModImage also uses them later.
    const auto duckImage = picture (Symbol::duck), gateImage = picture (Symbol::gate);
    const auto feedbackDuckImage = picture (Symbol::feedbackDuck), feedbackGateImage = picture (Symbol::feedbackGate);
    const auto linearImage = picture (Symbol::linear), exponentialImage = picture (Symbol::exponential);
    const auto glideImage = picture (Symbol::glide);
    modulationSameImage = picture (Symbol::modulationSame);
    modulationOppositeImage = picture (Symbol::modulationOpposite);

    // Each button shows its image on the button background, with `id` as its parameter ID and
    // `first` as its starting picture.
    const auto imageButton = [] (const char* text, const char* id, const Picture& first)
    {
        auto b = std::make_unique<BVDrawableButton> (text, DrawableButton::ImageOnButtonBackground, id);
        show (*b, first);
        return b;
    };

    overdriverLimit = std::make_unique<BVTextButton> ("L", "OverdriverLimit");
    overdriverLimitAttachment = bindButton (*overdriverLimit, "Overdrive Limiter", true, {});

    stereoMode = std::make_unique<BVTextButton> ("RndPan", "StereoMode");
    stereoModeAttachment = bindButton (*stereoMode, "Random Pan", true, {});

    // gateFbk is built before duckGate because duckGate's handler also swaps gateFbk's picture.
    gateFbk = imageButton ("G", "GateFbk", feedbackDuckImage);
    gateFbkAttachment = bindButton (*gateFbk, "Feedback Gate", true, {});

    duckGate = imageButton ("D", "DuckGate", duckImage);
    // When Duck/Gate is on, both buttons show their gate pictures; when it is off, both show their
    // duck pictures. Installing the handler before the attachment lets the first loaded state set
    // the pictures too.
    duckGateAttachment = bindButton (*duckGate, "Duck/Gate", true, [=]
    {
        duckGate->onClick = [=]
        {
            const bool gating = duckGate->getToggleState();
            show (*duckGate, gating ? gateImage : duckImage);
            show (*gateFbk, gating ? feedbackGateImage : feedbackDuckImage);
        };
    });

    duckLinExp = imageButton ("Lin-Exp", "DuckLinExp", linearImage);
    duckLinExpAttachment = bindButton (*duckLinExp, "Duck Lin/Exp", true, [=]
    {
        // Toggled on shows the exponential curve and off shows the linear one.
        duckLinExp->onClick = [=] { show (*duckLinExp, duckLinExp->getToggleState() ? exponentialImage : linearImage); };
    });

    cross = std::make_unique<BVTextButton> ("Cross", "Cross");
    crossAttachment = bindButton (*cross, "Cross", true, {});

    // The grain frequency cannot change or be modulated while Glide is on.
    glide = imageButton ("G", "Glide", glideImage);
    // onStateChange rather than onClick, so the grain frequency knob also greys out when the state
    // arrives from the host or a preset. gainFreq already exists at this point, since every knob
    // is built first.
    glideAttachment = bindButton (*glide, "Glide", true, [this]
    {
        glide->onStateChange = [this]
        {
            const bool on = glide->getToggleState();
            gainFreq->panelDisabled = on;
            gainFreq->setEnabled (! on);
        };
    });

    // The picture follows every state change through showDelayModImage.
    delayMod = imageButton ("D", "DelayMod", modulationSameImage);
    delayModAttachment = bindButton (*delayMod, "Delay Mod", true,
                                     [this] { delayMod->onStateChange = [this] { showDelayModImage(); }; });

    triplet = std::make_unique<BVTextButton> ("3", "Triplet");
    tripletAttachment = bindButton (*triplet, "Triplets", true, {});
    // The attachment also reports the host's changes as clicks; only the user's own moves "Delay".
    triplet->onClick = [this] { triplet->isHandlingUserClick() ? changeTempoGrid() : setTempoModeUI(); };

    dotted = std::make_unique<BVTextButton> (".", "Dotted");
    dottedAttachment = bindButton (*dotted, "Dotted Notes", true, {});
    // Same split as Triplet: only a user's click moves the Delay parameter onto the new grid.
    dotted->onClick = [this] { dotted->isHandlingUserClick() ? changeTempoGrid() : setTempoModeUI(); };

    percentage = std::make_unique<BVTextButton> ("%", "Percentage");
    percentageAttachment = bindButton (*percentage, "Variation Mode", true, {});
    percentage->onClick = [this]
    {
        // variationViewForClick returns no view for some mode and toggle states; in those states
        // the click leaves the controls as they are.
        if (const auto view = DelayModeViews::variationViewForClick (delayModeChooser->getSelectedItemIndex(),
                                                                      percentage->getToggleState()))
            showVariationView (view->del2, view->var, view->del1Label);
    };

    delayModeChooser = std::make_unique<ComboBox> (String());
    // Item IDs start at 1, so selected indices 0, 1 and 2 mean Free, Sync and Pitch.
    delayModeChooser->addItemList ({ "Free", "Sync", "Pitch" }, 1);
    chooserAttachment = std::make_unique<PersonComboBoxAttachment> (tree, "DelayChooser",
                                                                                            *delayModeChooser);
    // Assigned after the attachment, so the attachment's first selection does not call
    // setDelayModeUI; the call at the end of the constructor makes the first update instead.
    delayModeChooser->onChange = [this] { setDelayModeUI(); };
    // The strip, not the combo box, is the child that gets laid out and shown under
    // "DelayChooser".
    delayModeStrip = std::make_unique<ComboBoxWrapper> (delayModeChooser.get(), chooserRadioGroup, "DelayChooser");
    delayModeStrip->marginX = 15.0f;
    delayModeStrip->marginY = 5.0f;
    addAndMakeVisible (*delayModeStrip);

    levelLed = std::make_unique<AnalogLed>();
    modIndicator = std::make_unique<AnalogInd>();
    addAndMakeVisible (*levelLed);
    addAndMakeVisible (*modIndicator);

    addAndMakeVisible (*meters);

    // Starts hidden; setDelayModeUI decides when it shows. A double-click returns the transpose to
    // 0 within the range of -24 to 24.
    transposeBox = std::make_unique<NumberBox>();
    transposeBox->setRange (-24.0, 24.0);
    transposeBox->setTooltip ("Pitch Transpose");
    transposeBox->setDoubleClickReturnValue (true, 0.0);
    addChildComponent (*transposeBox);
    transposeBox->setColour (Label::backgroundColourId, Colours::darkgrey.withAlpha ((uint8) 0x80));
    transposeBox->setNumDecimalPlacesToDisplay (1);
    transposeAttachment = std::make_unique<PersonSliderAttachment> (tree, "MidiTrans",
                                                                                            *transposeBox);

    // Built hidden (visible is false), and every click re-runs setDelayModeUI because the toggle
    // changes which delay controls show.
    midiNoteToggle = std::make_unique<BVToggleControl> (Icons::getMidiIcon(), 0.7f, Palette::primaryColour,
                                                        "PitchNoteMIDI");
    midiNoteAttachment = bindButton (*midiNoteToggle, "MIDI Note Input", false,
                                     [this] { midiNoteToggle->onClick = [this] { setDelayModeUI(); }; });

    // The first full update, made once every control it touches exists.
    setDelayModeUI();
}

MainPanel::~MainPanel()
{
    // Knob panels forward their children's pointer events here; stop before the panel goes.
    for (const auto& k : knobSpecs)
        if (auto& knob = this->*(k.slot))
            knob->removeMouseListener (this);
}

// The parameter ID comes from the button's own paramId, given when the button was made, e.g.
// "StereoMode". The state is cleared silently so the attachment alone sets the loaded value.
template <typename ButtonType>
std::unique_ptr<MainPanel::ButtonAttachment> MainPanel::bindButton (ButtonType& button, const String& tooltip,
                                                                    bool visible,
                                                                    const std::function<void()>& beforeAttachment)
{
    button.setClickingTogglesState (true);
    button.setName ("Enable");
    button.setTooltip (tooltip);
    button.setToggleState (false, dontSendNotification);
    if (visible)
        addAndMakeVisible (button);
    else
        addChildComponent (button);
    if (beforeAttachment)
        beforeAttachment();
    return std::make_unique<ButtonAttachment> (tree, button.paramId, button);
}

// The component ID is set to the parameter ID. The mouse listener also covers the panel's
// children, so moving over any part of a knob reaches mouseMove and mouseUp.
void MainPanel::makeKnob (std::unique_ptr<ParamPanel>& slot, const String& name, float min, float max,
                          const String& parameterId, float step)
{
    slot = std::make_unique<ParamPanel> (tree, processor.valueTreeHandler->lfoProcessor, parameterId, true, infoLine);
    slot->setComponentID (parameterId);
    addAndMakeVisible (*slot);
    slot->nameLabel->setText (name, dontSendNotification);
    slot->knob->setRange (min, max, step);
    slot->addMouseListener (this, true);
}

//==============================================================================
Component* MainPanel::controlFor (const String& controlId) const
{
    if (auto* knob = knobFor (controlId))
        return knob;

    const std::pair<const char*, Component*> others[] = {
        { "OverdriverLimit", overdriverLimit.get() }, { "StereoMode", stereoMode.get() },
        { "PitchNoteMIDI", midiNoteToggle.get() },    { "DuckGate", duckGate.get() },
        { "GateFbk", gateFbk.get() },                 { "DuckLinExp", duckLinExp.get() },
        { "Cross", cross.get() },                     { "Glide", glide.get() },
        { "DelayMod", delayMod.get() },               { "Triplet", triplet.get() },
        { "Dotted", dotted.get() },                   { "Percentage", percentage.get() },
        { "DelayChooser", delayModeStrip.get() },     { "MidiTrans", transposeBox.get() },
        { "meters", meters.get() },                   { "levelLed", levelLed.get() },
        { "modIndicator", modIndicator.get() },
    };
    for (const auto& [id, component] : others)
        if (controlId == id)
            return component;
    return nullptr;
}

// A linear search over the table by parameter ID; a button ID such as "Cross" gives nullptr.
ParamPanel* MainPanel::knobFor (const String& parameterId) const
{
    for (const auto& k : knobSpecs)
        if (parameterId == k.id)
            return (this->*(k.slot)).get();
    return nullptr;
}

//==============================================================================
void MainPanel::setDelayModeUI()
{
    if (delayModeChooser == nullptr || midiNoteToggle == nullptr)
        return;  // still being built: the constructor calls this once everything exists

    // The view depends on three things: the mode index (0 Free, 1 Sync, 2 Pitch), the percentage
    // toggle and the MIDI-note toggle.
    const auto view = DelayModeViews::delayModeView (delayModeChooser->getSelectedItemIndex(),
                                                     percentage->getToggleState(), midiNoteToggle->getToggleState());
    // IDs that controlFor does not know are skipped. The tempo grid is refreshed only when the
    // view asks for it and the loop reaches "Delay".
    for (const char* id : DelayModeViews::controlIds)
    {
        if (auto* c = controlFor (id))
            c->setVisible (view.shows (id));
        if (String (id) == "Delay" && view.updateTempoMode)
            setTempoModeUI();
    }
    // An empty label in the view leaves Delay1's current name as it is.
    if (view.del1Label.isNotEmpty())
        del1->nameLabel->setText (view.del1Label, dontSendNotification);

    // The connector lines and the grain controls rule follow the visible set.
    repaint();
}

// Used only for a percentage click: it changes these three things and does not run the full
// delay-mode update.
void MainPanel::showVariationView (bool del2Visible, bool varVisible, const String& del1Label)
{
    del2->setVisible (del2Visible);
    var->setVisible (varVisible);
    del1->nameLabel->setText (del1Label, dontSendNotification);
}

void MainPanel::setTempoModeUI()
{
    // The parameters' own values: when a host or a preset switches Triplet or Dotted, the buttons' handlers run
    // from the parameter's listeners before the tree's raw value has followed.
    const auto current = [this] (const char* id)
    {
        auto* p = tree.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    };
    const auto view = DelayModeViews::tempoModeView (current ("Triplet"), current ("Dotted"));
    auto& knob = *delay->knob;
    auto& box = *delay->numberBox;

    // The suffix and its text are rewritten only when the suffix differs, so the shown text is
    // refreshed only when it has to be.
    if (knob.getTextValueSuffix() != view.suffix)
    {
        knob.setTextValueSuffix (view.suffix);
        knob.updateText();
    }

    // The new grid moves the knob's value silently; lastValue still holds the value before the change.
    knob.setRange (DelayModeViews::TempoModeView::rangeStart, DelayModeViews::TempoModeView::rangeEnd,
                   (double) view.interval);
    const auto range = knob.getRange();
    // jmax keeps the box's range from being inverted, and the box takes the knob's interval and
    // value silently, so no parameter is written.
    box.setRange (range.getStart(), jmax (range.getEnd(), range.getStart()), knob.getInterval());
    box.setValue (knob.getValue(), dontSendNotification);
    delay->repaint();
}

// The view is re-gridded first, so the knob's interval is already the new one when its old value
// is put back on it.
void MainPanel::changeTempoGrid()
{
    setTempoModeUI();

    auto* parameter = tree.getParameter ("Delay");
    if (parameter == nullptr)
        return;

    auto& knob = *delay->knob;
    const auto normalisedOnGrid = [&]
    {
        // The knob's value is turned into a parameter value by DelayModeViews, then normalised for
        // comparison with the parameter.
        return parameter->convertTo0to1 ((float) DelayModeViews::delayParameterValue (knob.getValue()));
    };

    // The last value put on the new grid, so that parameter and knob show the same number. Nothing to tell
    // the host when it already is there.
    knob.setValue (knob.lastValue, dontSendNotification);
    // An exact float comparison: when the snapped value already equals the parameter, the host
    // hears nothing and no gesture is opened.
    if (normalisedOnGrid() != parameter->getValue())
    {
        // Begin and end wrap one set call, so the host sees the move as a single gesture. The
        // inner braces end PersonEdit's lifetime before the gesture closes.
        parameter->beginChangeGesture();
        {
            const GestureHistory::PersonEdit person;
            parameter->setValueNotifyingHost (normalisedOnGrid());
        }
        parameter->endChangeGesture();
    }
    // The number box follows the knob silently, in step with setTempoModeUI.
    delay->numberBox->setValue (knob.getValue(), dontSendNotification);
    delay->repaint();
}

//==============================================================================
void MainPanel::showDelayModImage()
{
    // On shows the opposite-modulation picture and off shows the same-modulation one.
    show (*delayMod, delayMod->getToggleState() ? modulationOppositeImage : modulationSameImage);
}

// Called from paint, so every repaint re-evaluates the rule. grainControlsDisabled is updated on
// every call, but the controls change only when evaluate reports a changed outcome.
void MainPanel::applyGrainControlsRule()
{
    const auto normalised = [this] (const char* id) { return tree.getParameter (id)->getValue(); };
    // Each control's modulation source is read as a raw parameter named after it, e.g. "Var" reads
    // "VarLFOnum".
    const auto source = [this] (const char* id) { return tree.getRawParameterValue (String (id) + "LFOnum")->load(); };

    GrainControlsRule::Inputs in;
    in.varVisible = var->isVisible();
    in.varPitchVisible = varPitch->isVisible();
    in.var = normalised ("Var");
    in.varPitch = normalised ("VarPitch");
    in.del1 = normalised ("Del1");
    in.del2 = normalised ("Del2");
    in.varSource = source ("Var");
    in.varPitchSource = source ("VarPitch");
    in.del1Source = source ("Del1");
    in.del2Source = source ("Del2");

    // A raw DelayMod value of 0.5 or more counts as on: 1.0 is on and 0.0 is off.
    const auto changed = grainRule.evaluate (in, tree.getRawParameterValue ("DelayMod")->load() >= 0.5f);
    grainControlsDisabled = grainRule.isDisabledNow();
    if (! changed)
        return;

    // Scrub and randomness are greyed out together, with the same flag that ParamPanel keeps for a
    // disabled panel.
    for (auto* panel : { scrubFreq.get(), randomness.get() })
    {
        panel->panelDisabled = changed->scrubAndRandomnessPanelsDisabled;
        panel->setEnabled (! changed->scrubAndRandomnessPanelsDisabled);
    }
    delayMod->setEnabled (changed->delayModEnabled);
    delayMod->setToggleState (changed->delayModShownOn, dontSendNotification);
    // The picture follows the shown state, as a click would have it.
    showDelayModImage();
    modIndicator->setVisible (changed->modIndicatorVisible);
}

//==============================================================================
void MainPanel::resized()
{
    // The layout depends only on the width, and its rectangles are kept for paint's connector
    // lines.
    layout = MainPanelLayout::compute (getWidth());
    // Only the first MainPanelLayout::numSections section panels get bounds from this layout.
    for (int k = 0; k < MainPanelLayout::numSections; ++k)
        sectionPanels[(size_t) k].setBounds (layout.sections[(size_t) k]);
    // Controls are placed by ID; an ID that controlFor does not know is skipped.
    for (const auto& [id, bounds] : layout.controls)
        if (auto* c = controlFor (id))
            c->setBounds (bounds);
}

void MainPanel::paint (Graphics& g)
{
    g.fillAll (Palette::backgroundColour);

    g.setColour (Palette::panelColour);
    // Only the listed sections are filled here; the section panels themselves supply just their
    // rectangles.
    for (int k : MainPanelLayout::paintedSections)
        g.fillRoundedRectangle (sectionPanels[(size_t) k].getBounds().toFloat(), MainPanelLayout::panelCornerSize);

    // The box's text label paints no background of its own; its backing colour is laid under it here.
    if (transposeBox->isVisible())
    {
        g.setColour (transposeBox->findColour (Label::backgroundColourId));
        g.fillRect (transposeBox->getBounds());
    }

    // The lines and dots change with the MIDI-note toggle's visibility and state and with the
    // percentage toggle's visibility.
    const auto connectors = MainPanelConnectors::compute (layout, midiNoteToggle->isVisible(),
                                                          midiNoteToggle->getToggleState(), percentage->isVisible());
    g.setColour (Palette::secondaryColour);
    for (const auto& line : connectors.lines)
        g.drawLine (line, MainPanelConnectors::lineThickness);
    for (const auto& dot : connectors.dots)
        g.fillEllipse (dot.x, dot.y, MainPanelConnectors::dotSize, MainPanelConnectors::dotSize);

    // Run after drawing; setDelayModeUI's repaint is what carries visibility changes into the
    // rule.
    applyGrainControlsRule();
}

//==============================================================================
namespace
{
// Both keys are needed: Ctrl alone or Alt alone gives false.
bool wantsLockMasks (const ModifierKeys& mods)
{
    return mods.isCtrlDown() && mods.isAltDown();
}
} // namespace

void MainPanel::mouseMove (const MouseEvent& e)
{
    // Reported on every move, so the masks follow the keys while the mouse moves over the panel or
    // over any knob.
    owner.addRemoveMaskPanels (wantsLockMasks (e.mods));
}

void MainPanel::modifierKeysChanged (const ModifierKeys& mods)
{
    // Covers keys pressed or released while the mouse stands still.
    owner.addRemoveMaskPanels (wantsLockMasks (mods));
}

void MainPanel::mouseUp (const MouseEvent&)
{
    // Releasing the button hides the masks whatever keys are still held.
    owner.addRemoveMaskPanels (false);
}
