// A MIDI note-on reaching the built VST3 sets "Pitch" while the delay follows MIDI in Pitch mode.

#include "HostTestSupport.h"

#include <vector>

namespace orvanel::host::test
{
namespace
{
struct PitchCase
{
    const char* name;
    const char* modeBefore;   // "DelayChooser" while preparing: 0 Free, 1 Sync, 2 Pitch
    const char* modeAtNote;   // "DelayChooser" when the note arrives
    const char* midiOn;       // "PitchNoteMIDI"
    int note;
    double expectedPitch;     // plain value of "Pitch" saved afterwards
};

void PrintTo (const PitchCase& c, std::ostream* os)
{
    *os << c.name;
}

// "Pitch" runs from 12 to 96 in steps of 1 and defaults to 48. A note-on k (12 <= k <= 96) sets its
// normalised value to (k - 12) / 84, i.e. the plain value 12 + 84 (k - 12) / 84 = k: note 60 gives 60.
// Every other case leaves the default 48 until a reference note 72 that follows MIDI in Pitch mode.
const PitchCase pitchCases[] = {
    { "PitchModeNote60", "2", "2", "1", 60, 60.0 },
    { "PitchModeNote96", "2", "2", "1", 96, 96.0 },
    { "NoteBelowRangeIgnored", "2", "2", "1", 11, 48.0 },
    { "NoteAboveRangeIgnored", "2", "2", "1", 97, 48.0 },
    { "MidiNoteOffIgnored", "2", "2", "0", 60, 48.0 },
    { "FreeModeIgnored", "0", "0", "1", 60, 48.0 },
    { "AfterLeavingPitchModeIgnored", "2", "0", "1", 60, 48.0 },
};

class HostMidiPitch : public ::testing::TestWithParam<PitchCase>
{
};

TEST_P (HostMidiPitch, NoteOnSetsPitchOnlyWhenFollowingMidi)
{
    const auto& c = GetParam();
    auto plugin = loadBuilt (PluginKind::vst3, 48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    set (*plugin, PluginKind::vst3, "DelayChooser", c.modeBefore);
    set (*plugin, PluginKind::vst3, "PitchNoteMIDI", c.midiOn);

    RenderSettings settings;
    settings.sampleRate = 48000.0;
    settings.settleMilliseconds = settleMilliseconds;
    OfflinePlayHead playHead;
    chooseLayout (*plugin, 2);
    prepareAndSettle (*plugin, playHead, settings);

    juce::AudioBuffer<float> buffer (juce::jmax (2, plugin->getTotalNumOutputChannels()), settings.blockSize);
    juce::MidiBuffer midi;
    const auto processOne = [&]
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);
        midi.clear();
    };
    const auto savedPitch = [&] { return savedParameterValue (*plugin, "Pitch"); };

    if (juce::String (c.modeAtNote) != c.modeBefore)
    {
        set (*plugin, PluginKind::vst3, "DelayChooser", c.modeAtNote);
        processOne();
    }
    ASSERT_EQ (savedPitch(), std::optional<double> (48.0));

    midi.addEvent (juce::MidiMessage::noteOn (1, c.note, (juce::uint8) 100), 10);
    processOne();

    if (c.expectedPitch != 48.0)
    {
        EXPECT_TRUE (pumpMessagesUntil ([&] { return savedPitch() != std::optional<double> (48.0); }));
        const auto pitch = savedPitch();
        ASSERT_TRUE (pitch.has_value());
        EXPECT_NEAR (*pitch, c.expectedPitch, 1.0e-4);
    }
    else
    {
        // Nothing may happen: play a note that is taken afterwards, wait for it, and see no other value
        // from the ignored note on.
        std::vector<double> seen { savedPitch().value_or (-1.0) };
        set (*plugin, PluginKind::vst3, "DelayChooser", "2");
        set (*plugin, PluginKind::vst3, "PitchNoteMIDI", "1");
        processOne();
        midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 10);
        processOne();
        EXPECT_TRUE (pumpMessagesUntil ([&]
                                        {
                                            const auto pitch = savedPitch().value_or (-1.0);
                                            if (seen.empty() || seen.back() != pitch)
                                                seen.push_back (pitch);
                                            return pitch == 72.0;
                                        }));
        EXPECT_EQ (seen, std::vector<double> ({ 48.0, 72.0 }));
    }
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (BuiltVst3, HostMidiPitch, ::testing::ValuesIn (pitchCases),
                          [] (const ::testing::TestParamInfo<PitchCase>& p)
                          { return std::string (p.param.name); });
} // namespace
} // namespace orvanel::host::test
