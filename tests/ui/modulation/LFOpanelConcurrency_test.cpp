#include "ui/modulation/ModulationPanelFixture.h"

#include "ui/modulation/SourceEditorPlaceholder.h"

#include <atomic>
#include <thread>

using paneltest::ModulationPanel;

namespace
{
constexpr int rounds = 60;

// What the host writes for source n in round r; the last round's values are the ones that must stick.
struct HostValues
{
    float isOn, sync, freq, shape, rate, freqSource, rateSource, freqAmount, rateAmount;

    static HostValues at (int r, int n)
    {
        return { (float) ((r + n + 1) % 2), (float) ((r + n) % 2), 0.5f + (float) (r % 10), (float) ((r + n) % 3),
                 (float) ((r * 3 + n) % 32), (float) ((r + n) % 9 + 1), (float) ((r + 2 * n) % 9 + 1),
                 (float) ((r * 7) % 200 - 100), (float) ((r * 11) % 200 - 100) };
    }
};

void writeAsHost (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float plain)
{
    auto* p = tree.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}
} // namespace

// The host automates every one of the eight sources' parameters (on switch, sync, frequency, shape, rate and
// the two knobs' source and amount) from its own thread while the audio thread runs blocks and the message
// thread keeps the panel busy: choosing sources, running its timers and the selector's, painting. Afterwards
// the panel shows what the host wrote last.
TEST_F (ModulationPanel, ConcurrencyHostAutomatesEverySourceParameterWhileThePanelIsOpen)
{
    open (false);
    auto& chooserStrip = layOverSelector();
    prepareForAudio (256);

    std::atomic<bool> hostDone { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (! hostDone.load())
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    });
    std::thread host ([&] {
        for (int r = 0; r < rounds; ++r)
        {
            for (int n = 1; n <= 8; ++n)
            {
                const juce::String s (n);
                const auto v = HostValues::at (r, n);
                writeAsHost (tree(), "isOn_lfo-" + s, v.isOn);
                writeAsHost (tree(), "syncChoice_lfo-" + s, v.sync);
                writeAsHost (tree(), "freq_lfo-" + s, v.freq);
                writeAsHost (tree(), "shape_lfo-" + s, v.shape);
                writeAsHost (tree(), "rate_lfo-" + s, v.rate);
                writeAsHost (tree(), "freq_lfo-" + s + "LFOnum", v.freqSource);
                writeAsHost (tree(), "rate_lfo-" + s + "LFOnum", v.rateSource);
                writeAsHost (tree(), "freq_lfo-" + s + "LFOamount", v.freqAmount);
                writeAsHost (tree(), "rate_lfo-" + s + "LFOamount", v.rateAmount);
            }
            // Automation comes in over time, so the message thread's work falls between the writes.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        hostDone = true;
    });

    for (int turn = 0; ! hostDone.load(); ++turn)
    {
        choose (turn % 8 + 1);
        uitest::pumpPending();
        chooserStrip.timerCallback();
        if (turn % 4 == 0)
            panel->createComponentSnapshot (panel->getLocalBounds());
    }
    host.join();
    audio.join();

    // The strips' boxes catch up with the last values on the message thread.
    const auto settled = [this] {
        for (int n = 1; n <= 8; ++n)
        {
            const auto v = HostValues::at (rounds - 1, n);
            const auto& strip = *panel->stripFor (n);
            if (strip.shapeCombo->getSelectedId() != (int) v.shape + 1 || strip.syncCombo->getSelectedId() != (int) v.sync + 1
                || strip.enableToggle->getToggleState() != (v.isOn != 0.0f))
                return false;
        }
        return true;
    };
    ASSERT_TRUE (uitest::pumpUntil (settled, 10000));

    for (int n = 1; n <= 8; ++n)
    {
        const auto v = HostValues::at (rounds - 1, n);
        choose (n);
        // A shape noted on the host thread reaches the panel at its next timer run.
        const juce::String expected = (juce::StringArray { "Draw", "Chaos", "Step" })[(int) v.shape];
        uitest::pumpUntil ([&] {
            auto* shown = dynamic_cast<SourceEditorPlaceholder*> (panel->visibleEditor());
            return shown != nullptr && shown->title == expected;
        }, 2000);
        const auto& strip = *panel->stripFor (n);
        auto* editor = dynamic_cast<SourceEditorPlaceholder*> (panel->visibleEditor());
        ASSERT_NE (editor, nullptr) << n;
        EXPECT_EQ (editor->title, (juce::StringArray { "Draw", "Chaos", "Step" })[(int) v.shape]) << n;
        EXPECT_EQ (strip.ratePanel->isVisible(), v.sync != 0.0f) << n;
        EXPECT_EQ (strip.freqPanel->isVisible(), v.sync == 0.0f) << n;
        EXPECT_EQ (source (n).isOn.load(), v.isOn != 0.0f) << n;
        EXPECT_EQ (source (n).isSynced.load(), v.sync != 0.0f) << n;
    }
}
