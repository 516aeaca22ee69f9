#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "modulation/LFOProcessor.h"
#include "ui/controls/InfoLine.h"
#include "ui/controls/Meters.h"
#include "ui/main/LockSections.h"

#include <array>
#include <memory>

class ProcessorObj;
class PresetService;

// Plain stand-ins for the main window's parts that are not in the tree yet. Each shows where its part goes
// and offers only what the window reaches into; the window names them through the aliases in MainWindow.h,
// so a real part replaces its stand-in there.
namespace standin
{
// Paints a titled, panel-coloured box so a snapshot shows where the part will be.
class Box : public juce::Component
{
public:
    explicit Box (juce::String titleToShow) : title (std::move (titleToShow)) {}
    void paint (juce::Graphics&) override;

private:
    juce::String title;
};

class MainPanel : public Box
{
public:
    struct Owner
    {
        virtual ~Owner() = default;
        virtual void addRemoveMaskPanels (bool show) = 0;
    };

    // One lock section's mask and ID list.
    class PanelComponent : public juce::Component
    {
    public:
        PanelComponent() { setInterceptsMouseClicks (true, true); }
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        MainPanel* owner = nullptr;
        bool sectionLocked = false;
        juce::StringArray sectionParameterIds;
    };

    MainPanel (ProcessorObj&, juce::AudioProcessorValueTreeState&, InfoLine&, Owner&);

    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    std::unique_ptr<AnalogLed> levelLed;
    std::unique_ptr<AnalogInd> modIndicator;
    std::unique_ptr<VMeters> meters;

    ProcessorObj& processor;
    Owner& owner;
    std::array<PanelComponent, LockSections::numSections> sectionPanels;
};

class LFOpanel : public Box, private juce::ComboBox::Listener
{
public:
    LFOpanel (LFOProcessor&, juce::AudioProcessorValueTreeState&, juce::UndoManager&, InfoLine&);
    ~LFOpanel() override;

    juce::String currentName;  // the shown source, "1" .. "8"; empty until the first choice
    std::unique_ptr<juce::ComboBox> lfoChooser;

private:
    void comboBoxChanged (juce::ComboBox*) override;
};

class PresetBar : public Box
{
public:
    PresetBar (PresetService&, juce::Component*) : Box ("Presets") {}
};

class AboutButton : public Box
{
public:
    AboutButton() : Box ("About") {}
    juce::Component aboutComponent;
};
} // namespace standin
