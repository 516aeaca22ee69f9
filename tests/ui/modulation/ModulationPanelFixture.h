#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "core/ValueTreeHandle.h"
#include "support/PlainValue.h"
#include "ui/controls/ComboBoxWrapperAnimated.h"
#include "ui/controls/InfoLine.h"
#include "ui/modulation/LFOpanel.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

namespace paneltest
{
using uitest::click;

// An editor that writes down what the panel asks of it.
struct RecordingEditor : SourceEditor
{
    RecordingEditor (std::string tagToUse, std::vector<std::string>& logToUse) : tag (std::move (tagToUse)), log (logToUse)
    {
        setOpaque (true);
    }
    void changeLFO (int n) override { log.push_back (tag + " changeLFO " + std::to_string (n)); }
    void showSource (int n) override { log.push_back (tag + " show " + std::to_string (n)); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    const std::string tag;
    std::vector<std::string>& log;
};

// The modulation panel at the main window's 800 x 235 on a real plug-in instance's tree and engine, with the
// editor's look-and-feel installed as the main window installs it.
class ModulationPanel : public ::testing::Test
{
protected:
    ValueTreeHandler& bridge() { return *processor.processorObj->valueTreeHandler; }
    juce::AudioProcessorValueTreeState& tree() { return bridge().apvts; }
    LFOProcessor& engine() { return bridge().lfoProcessor; }
    VRX_LFO& source (int n) { return *engine().getLfo (juce::String (n)); }

    // recordEditors false: the panel's own placeholders.
    void open (bool recordEditors = true)
    {
        SourceEditorFactories factories;
        if (recordEditors)
        {
            factories.draw = [this] (LFOProcessor&, juce::AudioProcessorValueTreeState&, juce::UndoManager&)
            { return std::make_unique<RecordingEditor> ("draw", log); };
            factories.stepSeq = [this] (LFOProcessor&, juce::AudioProcessorValueTreeState&, juce::UndoManager&)
            { return std::make_unique<RecordingEditor> ("step", log); };
            factories.chaos = [this] (LFOProcessor&, juce::AudioProcessorValueTreeState&, juce::UndoManager&)
            { return std::make_unique<RecordingEditor> ("chaos", log); };
        }
        panel = std::make_unique<LFOpanel> (engine(), tree(), bridge().undoManager, line, factories);
        panel->setSize (800, 235);
        ASSERT_TRUE (uitest::pumpUntil ([this] { return panel->currentName == "1"; }));
        uitest::pumpPending();
        log.clear();
    }

    // The source selector as the main window lays it over the panel: (15, 0, 400, 40), margins 80 across
    // and none down.
    ComboBoxWrapperAnimated& layOverSelector()
    {
        selector = std::make_unique<ComboBoxWrapperAnimated> (*panel);
        selector->marginX = 80.0f;
        selector->marginY = 0.0f;
        selector->setBounds (15, 0, 400, 40);
        panel->addAndMakeVisible (*selector);
        return *selector;
    }

    // Stereo in and out at 48 kHz, prepared as a host prepares, with the re-send of every parameter done.
    void prepareForAudio (int blockSize)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (processor.setBusesLayout (layout));
        // The test program's path names no host.
        bridge().hostIsMax = false;
        bridge().hostIsOwnApp = false;
        processor.setRateAndBufferSizeDetails (48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
        bridge().runPendingRefresh();
    }

    void setPlain (const juce::String& id, float plain) { setPlainInRange (tree(), id, plain); }
    float plainOf (const juce::String& id) { return tree().getRawParameterValue (id)->load(); }

    // As the selector strip's buttons choose: through the chooser box.
    void choose (int n) { panel->lfoChooser->setSelectedId (n, juce::sendNotificationSync); }

    void setChaosMode (int n, int mode)
    {
        tree().state.getChildWithName ("LFO_" + juce::String (n)).setProperty ("ChaosMode", mode, nullptr);
    }

    std::vector<int> visibleStrips() const
    {
        std::vector<int> shown;
        for (int n = 1; n <= 8; ++n)
            if (panel->stripFor (n)->isVisible())
                shown.push_back (n);
        return shown;
    }

    uitest::EditorLookAndFeel lookAndFeel;
    OrvanelAudioProcessor processor;
    InfoLine line;
    std::vector<std::string> log;
    std::unique_ptr<LFOpanel> panel;
    std::unique_ptr<ComboBoxWrapperAnimated> selector;
};
} // namespace paneltest
