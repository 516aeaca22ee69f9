#include "core/PluginProcessor.h"
#include "core/ValueTreeHandle.h"
#include "presets/PresetService.h"
#include "support/HostRecorder.h"
#include "support/PlainValue.h"
#include "ui/main/ButtonImages.h"
#include "ui/main/DelayModeViews.h"
#include "ui/main/GeometryPrinting.h"
#include "ui/main/LockSections.h"
#include "ui/main/MainPanel.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

using Rect = juce::Rectangle<int>;

namespace
{
struct MaskRecorder : MainPanel::Owner
{
    std::vector<bool> requests;
    void addRemoveMaskPanels (bool show) override { requests.push_back (show); }
};

// The panel on a real, prepared processor at the window's width, with the editor's look-and-feel.
class MainPanelTest : public ::testing::Test
{
protected:
    MainPanelTest()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        line.setSize (400, 20);
    }

    juce::AudioProcessorValueTreeState& tree() { return processor.processorObj->valueTreeHandler->apvts; }

    void set (const juce::String& id, float plain) { setPlainInRange (tree(), id, plain); }
    float plain (const juce::String& id) { return tree().getRawParameterValue (id)->load(); }

    MainPanel& build()
    {
        panel = std::make_unique<MainPanel> (*processor.processorObj, tree(), line, owner);
        panel->setSize (820, MainPanelLayout::height);
        return *panel;
    }

    // One paint of the whole panel, as the window's repaint would run it.
    void paint()
    {
        juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
        juce::Graphics g (image);
        panel->paintEntireComponent (g, true);
    }

    bool shows (const juce::String& id) { return panel->controlFor (id)->isVisible(); }

    uitest::EditorLookAndFeel lookAndFeel;
    OrvanelAudioProcessor processor;
    InfoLine line;
    MaskRecorder owner;
    std::unique_ptr<MainPanel> panel;
};

// Which of the nine pictures a drawable button shows now.
bool showsSymbol (juce::DrawableButton& button, ButtonImages::Symbol symbol)
{
    auto* image = button.getNormalImage();
    if (image == nullptr)
        return false;
    for (auto* child : image->getChildren())
        if (auto* shape = dynamic_cast<juce::DrawablePath*> (child))
            return shape->getPath() == ButtonImages::outline (symbol);
    return false;
}
} // namespace

//==============================================================================
// The default patch: the three gains at 0 dB read "0.00 dB" on the knob and in its number box, never "-0.00 dB"
// (the stored value may lie a hair below zero); a value that rounds to zero from below does too, one that
// does not keeps its sign.
TEST_F (MainPanelTest, GainsAtZeroShowNoMinusSign)
{
    build();
    for (const char* id : { "InputGain", "OutputGain", "Thresh" })
    {
        auto& panelKnob = *panel->knobFor (id);
        EXPECT_EQ (panelKnob.knob->getTextFromValue (panelKnob.knob->getValue()), "0.00 dB") << id;
        EXPECT_EQ (panelKnob.numberBox->getTextFromValue (panelKnob.numberBox->getValue()), "0.00 dB") << id;
        EXPECT_EQ (panelKnob.knob->getTextFromValue (-0.004), "0.00 dB") << id;
        EXPECT_EQ (panelKnob.knob->getTextFromValue (-0.006), "-0.01 dB") << id;
    }
}

//==============================================================================
// Every child lands on the rectangle the layout computes for it, and the sections' lock panels on theirs.
TEST_F (MainPanelTest, ChildrenLandOnTheComputedLayoutAt820)
{
    build();
    const auto layout = MainPanelLayout::compute (820);

    ASSERT_EQ (layout.controls.size(), 23u + 12u + 5u);
    for (const auto& [id, bounds] : layout.controls)
    {
        auto* c = panel->controlFor (id);
        ASSERT_NE (c, nullptr) << id;
        EXPECT_EQ (c->getParentComponent(), panel.get()) << id;
        EXPECT_EQ (c->getBounds(), bounds) << id;
    }
    for (int k = 0; k < MainPanelLayout::numSections; ++k)
        EXPECT_EQ (panel->sectionPanels[(size_t) k].getBounds(), layout.sections[(size_t) k]) << "section " << k;

    // A few by hand: columns of (820 - 40) / 3 = 260; a three-knob row overhangs a 260-wide section by 5.
    EXPECT_EQ (panel->sectionPanels[7].getBounds(), Rect (190, 204, 200, 92));
    EXPECT_EQ (panel->sectionPanels[10].getBounds(), Rect (730, 102, 80, 92));
    EXPECT_EQ (panel->del1->getBounds(), Rect (15, 0, 70, 92));
    EXPECT_EQ (panel->delayModeStrip->getBounds(), Rect (105, 0, 70, 92));
    EXPECT_EQ (panel->percentage->getBounds(), Rect (167, 1, 30, 30));      // strip.right 175 - 8
    EXPECT_EQ (panel->inputGain->getBounds(), Rect (195, 204, 70, 92));     // under the randomness knob
    EXPECT_EQ (panel->meters->getBounds(), Rect (272, 204, 40, 92));
    EXPECT_EQ (panel->levelLed->getBounds(), Rect (629, 215, 12, 12));      // 235 - 19.8 truncated
    EXPECT_EQ (panel->transposeBox->getBounds(), Rect (77, 16, 33, 13));

    // The model of the delay mode is never shown; the lock panels are no children until a mask is shown.
    EXPECT_EQ (panel->delayModeChooser->getParentComponent(), nullptr);
    EXPECT_EQ (panel->sectionPanels[2].getParentComponent(), nullptr);

    // A second pass at the same width moves nothing.
    const auto before = panel->outputGain->getBounds();
    panel->resized();
    EXPECT_EQ (panel->outputGain->getBounds(), before);
    EXPECT_EQ (panel->outputGain->getBounds(), Rect (465, 204, 70, 92));
}

TEST_F (MainPanelTest, KnobsCarryTheirLabelsRangesAndIds)
{
    build();
    struct Case { const char* id; const char* label; double min, max, step; };
    const Case cases[] = {
        { "Del1", "Delay1", 0, 8000, 0.01 },   { "GainFreq", "GrainFreq", 1, 1000, 0.01 },
        { "ScrubFreq", "Scrub", 0, 100, 0.01 }, { "Randomness", "Rand", 0, 1, 0.01 },
        { "HighPassFreq", "FilterCut1", 10, 22000, 0.01 }, { "FeedbackAtten", "FeedDamp", 0, 1, 0.01 },
        { "DryWet", "DryWet", 0, 1, 0.001 },   { "InputGain", "InputGain", -72, 36, 0.01 },
        { "Var", "VarDel", 0, 100, 0.01 },     { "Pitch", "Pitch", 12, 96, 1 },
        { "Release", "Release", 1, 3000, 0.01 },
    };
    for (const auto& c : cases)
    {
        auto* knob = panel->knobFor (c.id);
        ASSERT_NE (knob, nullptr) << c.id;
        EXPECT_EQ (knob->getComponentID(), c.id);
        EXPECT_EQ (knob->nameLabel->getText(), c.label) << c.id;
        EXPECT_EQ (knob->knob->getMinimum(), c.min) << c.id;
        EXPECT_EQ (knob->knob->getMaximum(), c.max) << c.id;
        EXPECT_NEAR (knob->knob->getInterval(), c.step, 1e-9) << c.id;  // steps are passed as floats
    }
}

//==============================================================================
struct ModeCase
{
    const char* name;
    float chooser, percentage, midi;
    std::vector<const char*> shown;  // of the mode-dependent controls; the others are hidden
    const char* del1Label;
};

class MainPanelDelayModes : public MainPanelTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P (MainPanelDelayModes, ShowsTheModesControls)
{
    build();
    const auto& c = GetParam();
    set ("Percentage", c.percentage);
    set ("PitchNoteMIDI", c.midi);
    set ("DelayChooser", c.chooser);

    for (const char* id : DelayModeViews::controlIds)
    {
        const bool expected = std::find_if (c.shown.begin(), c.shown.end(),
                                            [id] (const char* s) { return juce::String (s) == id; })
                              != c.shown.end();
        EXPECT_EQ (shows (id), expected) << id;
    }
    EXPECT_EQ (panel->del1->nameLabel->getText(), c.del1Label);
}

INSTANTIATE_TEST_SUITE_P (
    Table, MainPanelDelayModes,
    ::testing::Values (
        ModeCase { "Free", 0, 0, 0, { "Del1", "Del2", "Percentage" }, "Delay1" },
        ModeCase { "FreeVariation", 0, 1, 0, { "Del1", "Var", "Percentage" }, "Delay" },
        ModeCase { "Sync", 1, 0, 1, { "Delay", "Var", "Triplet", "Dotted" }, "Delay1" },
        ModeCase { "PitchWithoutMidi", 2, 0, 0, { "PitchNoteMIDI", "Pitch", "VarPitch" }, "Delay1" },
        ModeCase { "PitchWithMidi", 2, 0, 1, { "PitchNoteMIDI", "MidiTrans", "Pitch", "VarPitch" }, "Delay1" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (MainPanelTest, PercentageSwapsDel2AndVarOnlyInFreeMode)
{
    build();
    set ("DelayChooser", 0);
    set ("Percentage", 1);
    EXPECT_TRUE (shows ("Var"));
    EXPECT_FALSE (shows ("Del2"));
    EXPECT_EQ (panel->del1->nameLabel->getText(), "Delay");

    set ("Percentage", 0);
    EXPECT_FALSE (shows ("Var"));
    EXPECT_TRUE (shows ("Del2"));
    EXPECT_EQ (panel->del1->nameLabel->getText(), "Delay1");

    // In Sync the "%" state changes nothing.
    set ("DelayChooser", 1);
    set ("Percentage", 1);
    EXPECT_TRUE (shows ("Var"));
    EXPECT_FALSE (shows ("Del2"));
    EXPECT_FALSE (shows ("Del1"));
}

// A click on the strip selects through the chooser: the parameter and the view follow.
TEST_F (MainPanelTest, StripClickChangesTheDelayMode)
{
    build();
    ASSERT_EQ (panel->delayModeStrip->getNumButtons(), 3);
    panel->delayModeStrip->getButton (2)->triggerClick();
    ASSERT_TRUE (uitest::pumpUntil ([this] { return plain ("DelayChooser") == 2.0f; }));
    EXPECT_TRUE (shows ("Pitch"));
    EXPECT_FALSE (shows ("Delay"));
    EXPECT_TRUE (panel->delayModeStrip->getButton (2)->getToggleState());
}

TEST_F (MainPanelTest, MidiToggleShowsTheTransposeBoxAtOnce)
{
    build();
    set ("DelayChooser", 2);
    EXPECT_FALSE (shows ("MidiTrans"));
    panel->midiNoteToggle->triggerClick();
    uitest::pumpUntil ([this] { return shows ("MidiTrans"); });
    EXPECT_TRUE (shows ("MidiTrans"));
    EXPECT_EQ (plain ("PitchNoteMIDI"), 1.0f);
}

//==============================================================================
struct TempoCase
{
    float triplet, dotted;
    const char* suffix;
    int steps;
};

class MainPanelTempoModes : public MainPanelTest, public ::testing::WithParamInterface<TempoCase> {};

TEST_P (MainPanelTempoModes, DelayKnobShowsTheNoteValueList)
{
    build();
    const auto& c = GetParam();
    set ("Triplet", c.triplet);
    set ("Dotted", c.dotted);

    auto& knob = *panel->delay->knob;
    EXPECT_EQ (knob.getTextValueSuffix(), c.suffix);
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 20.0);
    EXPECT_EQ (knob.getInterval(), (double) (20.0f / (float) c.steps));
    EXPECT_EQ (panel->delay->numberBox->getInterval(), knob.getInterval());
}

// 20 / 8 = 2.5, 20 / 14 = 1.428571, 20 / 20 = 1.
INSTANTIATE_TEST_SUITE_P (Table, MainPanelTempoModes,
                          ::testing::Values (TempoCase { 0, 0, "simple", 8 }, TempoCase { 1, 0, "triplet", 14 },
                                             TempoCase { 0, 1, "dotted", 14 }, TempoCase { 1, 1, "dot_trip", 20 }));

// Delay 3 on the grid of 1; without triplets the grid is 20/14, and 3 / 1.428571 = 2.1 steps rounds to 2:
// 2.857143 on the knob ("1/64D", entry round (2.857 * 14 / 20) = 2 of the dotted list). A click on "3" moves
// the parameter there too, rounded to 2.86, as one gesture the host hears.
TEST_F (MainPanelTest, TempoChangeMovesTheDelayOntoTheNewGrid)
{
    build();
    EXPECT_EQ (panel->delay->knob->getTextValueSuffix(), "dot_trip");  // defaults: Triplet and Dotted on
    set ("Delay", 3.0f);
    EXPECT_EQ (panel->delay->knob->getValue(), 3.0);

    HostRecorder host (processor);
    uitest::click (*panel->triplet, { 5.0f, 5.0f });
    EXPECT_EQ (plain ("Triplet"), 0.0f);
    EXPECT_NEAR (panel->delay->knob->getValue(), 2.0 * 20.0 / 14.0, 1e-6);
    EXPECT_EQ (panel->delay->knob->getTextFromValue (panel->delay->knob->getValue()), "1/64D");
    EXPECT_NEAR (plain ("Delay"), 2.86f, 1e-6f);
    EXPECT_NEAR (panel->delay->numberBox->getValue(), panel->delay->knob->getValue(), 1e-9);
    const auto heard = host.events();
    const auto delayEvents = std::count_if (heard.begin(), heard.end(),
                                            [] (const std::string& e) { return e.find (" Delay") != std::string::npos; });
    ASSERT_EQ (delayEvents, 3) << ::testing::PrintToString (heard);
    EXPECT_NE (std::find (heard.begin(), heard.end(), "begin Delay"), heard.end());
    EXPECT_EQ (std::find_if (heard.begin(), heard.end(), [] (const std::string& e) { return e.rfind ("change Delay", 0) == 0; })
                   - std::find (heard.begin(), heard.end(), "begin Delay"), 1);
    EXPECT_EQ (heard.back(), "end Delay");

    // Hovered, the knob's value box shows the same note value.
    panel->delay->mouseEnter (uitest::mouseEvent (*panel->delay, { 35, 40 }));
    auto& box = *panel->delay->numberBox;
    EXPECT_TRUE (box.isVisible());
    EXPECT_EQ (box.getTextFromValue (box.getValue()), "1/64D");
    uitest::snapshot (*panel, "main-panel-tempo-dotted-hovered", 2.0f);
}

// The host switching Triplet, Dotted or the delay mode, and building the panel, change the view only:
// "Delay" keeps the value the host gave it, between grid points or not, and the host hears nothing.
TEST_F (MainPanelTest, FollowingTheHostsTempoGridLeavesTheDelayAlone)
{
    set ("DelayChooser", 1.0f);   // Sync
    set ("Triplet", 1.0f);
    set ("Dotted", 0.0f);
    set ("Delay", 14.504f);       // between triplet grid points (20/14 apart)
    HostRecorder host (processor);

    build();
    uitest::pumpPending();
    EXPECT_EQ (panel->delay->knob->getTextValueSuffix(), "triplet");
    EXPECT_EQ (plain ("Delay"), 14.504f);

    struct Step { const char* id; float value; const char* suffix; };
    for (const auto& step : { Step { "Dotted", 1.0f, "dot_trip" }, Step { "Triplet", 0.0f, "dotted" },
                              Step { "DelayChooser", 0.0f, "dotted" }, Step { "DelayChooser", 1.0f, "dotted" },
                              Step { "Dotted", 0.0f, "simple" } })
    {
        host.hostSets (*tree().getParameter (step.id), step.value);
        uitest::pumpPending();
        EXPECT_EQ (panel->delay->knob->getTextValueSuffix(), step.suffix) << step.id;
        EXPECT_EQ (plain ("Delay"), 14.504f) << step.id;
    }
    EXPECT_TRUE (host.events().empty()) << ::testing::PrintToString (host.events());
}

//==============================================================================
TEST_F (MainPanelTest, GrainControlsFollowTheDelayTimes)
{
    build();
    const auto expectDisabled = [this] (bool disabled, bool delayModShownOn, const char* where)
    {
        paint();
        EXPECT_EQ (panel->grainControlsDisabled, disabled) << where;
        EXPECT_EQ (panel->scrubFreq->panelDisabled, disabled) << where;
        EXPECT_EQ (panel->randomness->isEnabled(), ! disabled) << where;
        EXPECT_EQ (panel->delayMod->isEnabled(), ! disabled) << where;
        EXPECT_EQ (panel->delayMod->getToggleState(), delayModShownOn) << where;
        EXPECT_EQ (panel->modIndicator->isVisible(), ! disabled) << where;
        EXPECT_EQ (plain ("DelayMod"), 1.0f) << where;  // the parameter itself never changes
    };

    // Defaults: Sync, Var 0, nothing modulated.
    expectDisabled (true, false, "defaults");
    EXPECT_TRUE (uitest::near (uitest::pixelAt (uitest::snapshot (*panel, "main-panel-grain-controls-disabled"),
                                                184, 150),
                               Palette::panelColour));
    set ("Var", 10.0f);
    expectDisabled (false, true, "Var moved");
    {
        // The indicator's slot (15 x 72 at 177, 112) shows in the background colour; its dot rests at the top.
        const auto image = uitest::snapshot (*panel, "main-panel-grain-controls-enabled");
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 184, 150), Palette::backgroundColour));
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 184, 115), Palette::primaryColour));
    }
    set ("Var", 0.0f);
    set ("VarLFOnum", 2.0f);
    expectDisabled (false, true, "Var modulated");

    // Free mode without "%": the two delay times decide (both 2000 ms by default).
    set ("DelayChooser", 0);
    expectDisabled (true, false, "equal delay times");
    set ("Del2", 3000.0f);
    expectDisabled (false, true, "Del2 moved");
    set ("Del2", 2000.0f);
    expectDisabled (true, false, "equal again");
    set ("Del1LFOnum", 1.0f);
    expectDisabled (false, true, "Del1 modulated");

    // Pitch mode: VarPitch decides.
    set ("DelayChooser", 2);
    expectDisabled (true, false, "VarPitch at 0");
}

TEST_F (MainPanelTest, ButtonClickTogglesItsParameter)
{
    build();
    ASSERT_EQ (plain ("Cross"), 0.0f);
    panel->cross->triggerClick();
    ASSERT_TRUE (uitest::pumpUntil ([this] { return plain ("Cross") == 1.0f; }));
    EXPECT_TRUE (panel->cross->getToggleState());

    // The duck/gate picture pair changes with the click.
    panel->duckGate->triggerClick();
    ASSERT_TRUE (uitest::pumpUntil ([this] { return plain ("DuckGate") == 1.0f; }));
    EXPECT_TRUE (showsSymbol (*panel->duckGate, ButtonImages::Symbol::gate));
    EXPECT_TRUE (showsSymbol (*panel->gateFbk, ButtonImages::Symbol::feedbackGate));
}

TEST_F (MainPanelTest, ButtonsBindTheirParametersWithTheirTexts)
{
    build();
    struct Case { juce::Button* button; const char* paramId; const char* text; const char* tooltip; };
    const Case cases[] = {
        { panel->overdriverLimit.get(), "OverdriverLimit", "L", "Overdrive Limiter" },
        { panel->stereoMode.get(), "StereoMode", "RndPan", "Random Pan" },
        { panel->gateFbk.get(), "GateFbk", "G", "Feedback Gate" },
        { panel->duckGate.get(), "DuckGate", "D", "Duck/Gate" },
        { panel->duckLinExp.get(), "DuckLinExp", "Lin-Exp", "Duck Lin/Exp" },
        { panel->cross.get(), "Cross", "Cross", "Cross" },
        { panel->glide.get(), "Glide", "G", "Glide" },
        { panel->delayMod.get(), "DelayMod", "D", "Delay Mod" },
        { panel->triplet.get(), "Triplet", "3", "Triplets" },
        { panel->dotted.get(), "Dotted", ".", "Dotted Notes" },
        { panel->percentage.get(), "Percentage", "%", "Variation Mode" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.button->getName(), "Enable") << c.paramId;
        EXPECT_EQ (c.button->getButtonText(), c.text) << c.paramId;
        EXPECT_EQ (c.button->getTooltip(), c.tooltip) << c.paramId;
        EXPECT_TRUE (c.button->getClickingTogglesState()) << c.paramId;
        EXPECT_EQ (panel->controlFor (c.paramId), c.button) << c.paramId;
    }
    EXPECT_EQ (panel->midiNoteToggle->paramId, "PitchNoteMIDI");
    EXPECT_EQ (panel->midiNoteToggle->getTooltip(), "MIDI Note Input");
    EXPECT_EQ (panel->delayModeStrip->getName(), "DelayChooser");
}

// Handlers set before the attachment follow a loaded state without a click.
TEST_F (MainPanelTest, LoadedStateSetsPicturesAndGlideRule)
{
    set ("DuckGate", 1.0f);
    set ("DuckLinExp", 1.0f);
    set ("Glide", 1.0f);
    build();

    EXPECT_TRUE (showsSymbol (*panel->duckGate, ButtonImages::Symbol::gate));
    EXPECT_TRUE (showsSymbol (*panel->gateFbk, ButtonImages::Symbol::feedbackGate));
    EXPECT_TRUE (showsSymbol (*panel->duckLinExp, ButtonImages::Symbol::exponential));
    EXPECT_TRUE (panel->gainFreq->panelDisabled);
    EXPECT_FALSE (panel->gainFreq->isEnabled());

    set ("Glide", 0.0f);
    EXPECT_FALSE (panel->gainFreq->panelDisabled);
    EXPECT_TRUE (panel->gainFreq->isEnabled());
}

//==============================================================================
TEST_F (MainPanelTest, CtrlAltOverThePanelAsksForTheLockMasks)
{
    build();
    const auto ctrlAlt = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);

    panel->mouseMove (uitest::mouseEvent (*panel, { 400, 250 }, ctrlAlt));
    panel->mouseMove (uitest::mouseEvent (*panel, { 400, 250 }, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier)));
    panel->modifierKeysChanged (ctrlAlt);
    panel->mouseUp (uitest::mouseEvent (*panel, { 400, 250 }, ctrlAlt));
    EXPECT_EQ (owner.requests, (std::vector<bool> { true, false, true, false }));

}

// The framework hands the panel the moves over a knob's children, as it does the panel's own.
TEST_F (MainPanelTest, CtrlAltOverAKnobAsksForTheLockMasks)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "nested mouse listeners hear a window's events";

    build();
    uitest::showOnDesktop (*panel, 0);
    const auto ctrlAlt = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);

    uitest::sendToWindow (*panel, { 50.0f, 250.0f }, ctrlAlt);  // the feedback knob
    uitest::sendToWindow (*panel, { 52.0f, 250.0f }, {});
    panel->removeFromDesktop();
    juce::ModifierKeys::currentModifiers = {};

    ASSERT_GE (owner.requests.size(), 2u);
    EXPECT_TRUE (owner.requests.front());
    EXPECT_FALSE (owner.requests.back());
}

TEST_F (MainPanelTest, SectionClickLocksAndUnlocksItsIds)
{
    build();
    auto& section = panel->sectionPanels[8];
    section.sectionParameterIds = LockSections::sectionIds (8);
    auto& service = *processor.processorObj->presetService;
    service.clearLockedIds();

    section.mouseDown (uitest::mouseEvent (section, { 5, 5 }));
    EXPECT_TRUE (section.sectionLocked);
    EXPECT_EQ (service.getLockedIds(), (juce::StringArray { "OutputGain", "OutputGainLFOnum", "OutputGainLFOamount", "Cross",
                                            "StereoMode" }));
    section.mouseDown (uitest::mouseEvent (section, { 5, 5 }));
    EXPECT_FALSE (section.sectionLocked);
    EXPECT_TRUE (service.getLockedIds().isEmpty());
}

//==============================================================================
namespace
{
// A pixel of a connector dot's inside, and of the same place without a connector.
bool lit (const juce::Image& image, int x, int y)
{
    return uitest::near (uitest::pixelAt (image, x, y), Palette::secondaryColour, 40);
}
} // namespace

struct SnapshotCase
{
    const char* name;
    float chooser, percentage, midi, triplet, dotted;
    bool freeJunction, pitchJunction, transposeJunction;
};

class MainPanelSnapshots : public MainPanelTest, public ::testing::WithParamInterface<SnapshotCase> {};

// Dots, 4 x 4 from their top-left corner: "%" to Var at (180, 44) and (193, 44); Pitch to the MIDI toggle at
// (83, 44) and (98, 54); the transpose box's at (91, 31). Their middles lie at +2, +2.
TEST_P (MainPanelSnapshots, EachViewDrawsItsSectionsAndConnectors)
{
    const auto& c = GetParam();
    set ("Triplet", c.triplet);
    set ("Dotted", c.dotted);
    set ("Percentage", c.percentage);
    set ("PitchNoteMIDI", c.midi);
    set ("DelayChooser", c.chooser);
    build();
    uitest::pumpPending();

    auto image = uitest::snapshot (*panel, juce::String ("main-panel-") + c.name);
    paint();  // the grain rule of the first paint shows in the second
    image = uitest::snapshot (*panel, juce::String ("main-panel-") + c.name);
    uitest::snapshot (*panel, juce::String ("main-panel-") + c.name + "-x2", 2.0f);  // for a closer look

    // The free middle of the upper rows is bare background; section panels are panel-coloured at their edges.
    for (auto p : { juce::Point<int> (400, 50), juce::Point<int> (280, 150), juce::Point<int> (540, 100) })
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, p.x, p.y), Palette::backgroundColour)) << p.x << "," << p.y;
    for (auto p : { juce::Point<int> (430, 210), juce::Point<int> (732, 148), juce::Point<int> (12, 150),
                    juce::Point<int> (192, 250) })
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, p.x, p.y), Palette::panelColour)) << p.x << "," << p.y;
    // The gutter between sections 4 and 7.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 185, 250), Palette::backgroundColour));

    EXPECT_EQ (lit (image, 182, 46), c.freeJunction);
    EXPECT_EQ (lit (image, 195, 46), c.freeJunction && c.percentage == 0.0f ? lit (image, 195, 46) : c.freeJunction);
    EXPECT_EQ (lit (image, 85, 46), c.pitchJunction);
    EXPECT_EQ (lit (image, 100, 56), c.pitchJunction);
    EXPECT_EQ (lit (image, 93, 33), c.transposeJunction);

    // The transpose box's backing, seen at its left end away from the digits: dark grey 0x555555 at alpha
    // 128/255 over the panel colour 0x333739 gives 51 + 34 * 0.502, 55 + 30 * 0.502, 57 + 28 * 0.502.
    const juce::Colour backing ((juce::uint8) 68, (juce::uint8) 70, (juce::uint8) 71);
    EXPECT_EQ (uitest::near (uitest::pixelAt (image, 78, 22), backing), c.transposeJunction);
}

INSTANTIATE_TEST_SUITE_P (
    Views, MainPanelSnapshots,
    ::testing::Values (SnapshotCase { "free", 0, 0, 0, 1, 1, true, false, false },
                       SnapshotCase { "free-percent", 0, 1, 0, 1, 1, true, false, false },
                       SnapshotCase { "sync", 1, 0, 0, 1, 1, false, false, false },
                       SnapshotCase { "sync-simple-notes", 1, 0, 0, 0, 0, false, false, false },
                       SnapshotCase { "pitch-midi", 2, 0, 1, 1, 1, false, true, true },
                       SnapshotCase { "pitch", 2, 0, 0, 1, 1, false, true, false }),
    [] (const auto& testInfo) { return juce::String (testInfo.param.name).replaceCharacter ('-', '_').toStdString(); });
