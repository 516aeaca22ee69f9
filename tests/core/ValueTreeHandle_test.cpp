#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/DspConversion.h"
#include "core/ValueTreeHandle.h"
#include "support/PlainValue.h"
#include "support/TestProcessorBase.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"

namespace
{
using gen_exported::ParamIndex;

// A processor owning a DSP handler and the bridge, as the engine host does.
class BridgeProcessor : public TestProcessorBase
{
public:
    explicit BridgeProcessor (double sampleRate) : TestProcessorBase (BusesProperties())
    {
        setRateAndBufferSizeDetails (sampleRate, 64);
        genHandler = std::make_unique<GenHandler>();
        genHandler->genState.store (gen_exported::create (sampleRate, 64));
    }

    ~BridgeProcessor() override
    {
        bridge.reset();
        genHandler.reset();
    }

    template <class Bridge = ValueTreeHandler>
    Bridge& makeBridge()
    {
        auto made = std::make_unique<Bridge> (*this, genHandler, lastPositionInfo);
        auto& ref = *made;
        bridge = std::move (made);
        return ref;
    }

    void setPlain (const juce::String& id, float plainValue) { setPlainInRange (bridge->apvts, id, plainValue); }

    double dsp (ParamIndex index) const
    {
        const GenHandler::StateUse use (*genHandler);
        return gen_exported::getparameter (use.get(), index);
    }


    juce::Optional<juce::AudioPlayHead::PositionInfo> lastPositionInfo;
    std::unique_ptr<GenHandler> genHandler;
    std::unique_ptr<ValueTreeHandler> bridge;
};

// Records every ID that reaches the listener entry point, then converts as usual.
class RecordingBridge : public ValueTreeHandler
{
public:
    using ValueTreeHandler::ValueTreeHandler;

    void parameterChanged (const juce::String& id, float value) override
    {
        seen.add (id);
        ValueTreeHandler::parameterChanged (id, value);
    }

    juce::StringArray seen;
};

bool allDspParametersZero (const BridgeProcessor& p)
{
    for (int i = 0; i < gen_exported::kNumParams; ++i)
        if (p.dsp ((ParamIndex) i) != 0.0)
            return false;
    return true;
}

using test_support::pumpMessagesUntil;

void pumpMessagesFor (int ms)
{
    pumpMessagesUntil ([] { return false; }, ms);
}

// Runs the message loop until a timer started now with a period of three of the bridge's (15 ms) has
// fired. JUCE calls due timers in the order they fall due, so a bridge timer running meanwhile has fired
// at least once by then, however slow the machine: whatever it would do has been done.
bool pumpMessagesPastTheBridgeTimer()
{
    struct Witness : juce::Timer
    {
        std::atomic<bool> fired { false };
        void timerCallback() override
        {
            stopTimer();
            fired = true;
        }
    } witness;
    witness.startTimer (3 * 15);
    return pumpMessagesUntil ([&] { return witness.fired.load(); });
}

bool isCompanionOrSourceParameter (const juce::String& id)
{
    return id.endsWith ("LFOnum") || id.endsWith ("LFOamount") || id.contains ("_lfo-");
}
} // namespace

//============================================================================== host flags
TEST (ValueTreeHandler, HostFlagsFromTheExecutablesFileNameOnly)
{
    struct Case
    {
        const char* path;
        bool isMax, isOwnApp;
    };
    const Case cases[] = {
        { "/usr/bin/reaper", false, false },
        { "", false, false },
        { "/Applications/Max.app/Contents/MacOS/Max", true, false },
        { "/opt/Cycling74/Max 8/Max", true, false },
        { "/usr/local/bin/MAX", true, false },                  // any letter case
        { "/opt/tools/maxmsp", true, false },                   // inside the name
        { "/home/max/bin/ardour8", false, false },              // a user's home folder says nothing
        { "/home/maxine/apps/reaper", false, false },
        { "/home/user/MAXIMUM/bin/host", false, false },
        { "/Applications/Max.app/Contents/MacOS/Live", false, false }, // a bundle folder neither
        { "/home/u/Orvanel Delay", false, true },               // the plug-in's own application
        { "/Applications/Orvanel Delay.app/Contents/MacOS/Orvanel Delay", false, true },
        { "/usr/lib/orvanel/standalone", false, false },
        { "/home/orvanel/bin/jalv", false, false },
        { "/opt/bin/mAx-ORVANEL", true, true },
        { "/usr/bin/ma x", false, false },
        { "/usr/bin/orvane", false, false },
    };
    for (const auto& c : cases)
    {
        const auto flags = ValueTreeHandler::hostFlagsForPath (c.path);
        EXPECT_EQ (flags.isMax, c.isMax) << c.path;
        EXPECT_EQ (flags.isOwnApp, c.isOwnApp) << c.path;
    }
}

TEST (ValueTreeHandler, HostFlagsTakenFromThisExecutable)
{
    BridgeProcessor p (48000);
    auto& bridge = p.makeBridge();
    const auto expected = ValueTreeHandler::hostFlagsForPath (
        juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName());
    EXPECT_EQ (bridge.hostIsMax, expected.isMax);
    EXPECT_EQ (bridge.hostIsOwnApp, expected.isOwnApp);
}

//============================================================================== construction
TEST (ValueTreeHandler, ConstructionSendsNothingAndBuildsTheNameMapOnce)
{
    BridgeProcessor p (48000);
    auto& bridge = p.makeBridge();

    EXPECT_TRUE (allDspParametersZero (p));
    EXPECT_EQ (bridge.hostTempo.load(), 120.0);
    EXPECT_FALSE (bridge.pitchFromMidi.load());
    EXPECT_EQ (p.getParameters().size(), 155);

    // byte-wise alphabetical indices, fixed by the DSP
    ASSERT_EQ (bridge.genParamIndex.size(), 39u);
    const std::pair<const char*, int> names[] = { { "a0", 0 },        { "ceiling", 8 },     { "del1", 13 },
                                                  { "grainfreq", 25 }, { "grainfreq1", 26 }, { "outgain", 30 },
                                                  { "outmult", 31 },  { "thresh", 38 } };
    for (const auto& [name, index] : names)
        EXPECT_EQ (bridge.genParamIndex.at (name), index) << name;

    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE (bridge.apvts.state.getChildWithName ("LFO_" + juce::String (n)).isValid()) << n;

    ASSERT_EQ (bridge.modulatableParameterIds.size(), 39);
    EXPECT_EQ (bridge.modulatableParameterIds[0], "Del1");
    EXPECT_EQ (bridge.modulatableParameterIds[22], "Release");
    EXPECT_EQ (bridge.modulatableParameterIds[23], "freq_lfo-1");
    EXPECT_EQ (bridge.modulatableParameterIds[31], "rate_lfo-1");
    EXPECT_EQ (bridge.lfoProcessor.modulatableParameterIds, bridge.modulatableParameterIds);
    EXPECT_EQ (bridge.apvts.state.getType().toString(), "Orvanel");
}

TEST (ValueTreeHandler, ListensToExactlyTheThirtySevenEffectParameters)
{
    BridgeProcessor p (48000);
    auto& bridge = p.makeBridge<RecordingBridge>();

    std::set<juce::String> listened;
    for (const char* id : ValueTreeHandler::listenedParameterIds())
        listened.insert (id);
    EXPECT_EQ (listened.size(), 37u);

    // Move every parameter once: exactly the effect parameters reach the listener, each once.
    std::set<juce::String> effect;
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        if (! isCompanionOrSourceParameter (ranged->paramID))
            effect.insert (ranged->paramID);
        ranged->setValueNotifyingHost (ranged->getValue() > 0.5f ? 0.0f : 1.0f);
    }
    EXPECT_EQ (effect, listened);
    EXPECT_EQ (bridge.seen.size(), 37);
    EXPECT_EQ (std::set<juce::String> (bridge.seen.begin(), bridge.seen.end()), listened);
}

//============================================================================== one change per listened ID
// Each change reaches the DSP at once, on the changing thread. Values at 48000 Hz, the other parameters
// at their defaults (Sync mode, "Delay" 10, "Triplet" and "Dotted" on -> f = 3, index 10, entry 2:
// a quarter note of 500 ms / 2 = 250 ms -> 12000 samples).
struct ChangeCase
{
    const char* id;
    float value;
    ParamIndex dsp;
    double expected;
    double sentinel; // written to the DSP parameter first, so that a skipped write shows
};

class ListenedChange : public ::testing::TestWithParam<ChangeCase>
{
};

TEST_P (ListenedChange, ReachesTheDspAtOnce)
{
    const auto& c = GetParam();
    BridgeProcessor p (48000);
    p.makeBridge();
    {
        const GenHandler::StateUse use (*p.genHandler);
        gen_exported::setparameter (use.get(), c.dsp, c.sentinel, nullptr);
    }
    p.setPlain (c.id, c.value);
    EXPECT_NEAR (p.dsp (c.dsp), c.expected, 1e-6 * std::max (1.0, std::abs (c.expected))) << c.id;
}

INSTANTIATE_TEST_SUITE_P (
    ValueTreeHandler, ListenedChange,
    ::testing::Values (
        ChangeCase { "InputGain", -6.0f, gen_exported::kIngain, 0.5011872336, 0.0 },       // 10^-0.3
        ChangeCase { "LowPassFreq", 5000.0f, gen_exported::kC0, 0.0722308787, 0.0 },       // L = 1/tan(5000 pi_f/48000) = 2.9459
        ChangeCase { "HighPassFreq", 1000.0f, gen_exported::kA0, 0.911586666, 0.0 },       // K = tan(1000 pi_f/48000) = 0.065543
        ChangeCase { "Prefilter", 0.25f, gen_exported::kPrefilter, 0.25, 0.0 },
        ChangeCase { "DryWet", 0.25f, gen_exported::kDrywet, 0.25, 0.0 },
        ChangeCase { "Del1", 1000.0f, gen_exported::kDel1, 12000.0, 0.0 },                // Sync: 250 ms x 48
        ChangeCase { "Del2", 1000.0f, gen_exported::kDel2, 12000.0, 0.0 },
        ChangeCase { "Delay", 5.0f, gen_exported::kDel1, 4000.0, 0.0 },                    // index 5, entry 6: 83.33 ms x 48
        ChangeCase { "Var", 20.0f, gen_exported::kDel1, 14400.0, 0.0 },                    // 250 x 1.2 x 48
        ChangeCase { "Pitch", 60.0f, gen_exported::kDel1, 12000.0, 0.0 },
        ChangeCase { "VarPitch", 50.0f, gen_exported::kDel1, 12000.0, 0.0 },
        ChangeCase { "GainFreq", 20.0f, gen_exported::kGrainfreq, 10.0, 0.0 },             // 20 x 0.5
        ChangeCase { "ScrubFreq", 100.0f, gen_exported::kPanfreq, 20.0, 0.0 },             // 0.01..100 -> 0.5..20
        ChangeCase { "Randomness", 0.5f, gen_exported::kRandfact, 0.5, 0.0 },
        ChangeCase { "Overdrive", 100.0f, gen_exported::kInmult, 31.4159274101, 0.0 },     // 10 pi_f
        ChangeCase { "OverdriverLimit", 1.0f, gen_exported::kLimit, 1.0, 0.0 },
        ChangeCase { "PitchNoteMIDI", 1.0f, gen_exported::kDel1, 12000.0, 0.0 },
        ChangeCase { "Feedback", 1.5f, gen_exported::kFeedback, 1.5, 0.0 },
        ChangeCase { "FeedbackAtten", 0.5f, gen_exported::kFbkdamp, 1.0e6, 0.0 },          // 10^(8 - 2)
        ChangeCase { "BandWidth", 1.0f, gen_exported::kFreq, 4000.0, 10.0 },
        ChangeCase { "DelayChooser", 0.0f, gen_exported::kDel1, 96000.0, 0.0 },            // Free: "Del1" 2000 ms x 48
        ChangeCase { "Color", -0.5f, gen_exported::kColor, -0.5, 0.0 },
        ChangeCase { "StereoMode", 1.0f, gen_exported::kStereomode, 1.0, 0.0 },
        ChangeCase { "OutputGain", -6.0f, gen_exported::kOutgain, (double) 0.5011872336f, 0.0 }, // through single precision
        ChangeCase { "DuckGate", 1.0f, gen_exported::kDuckgate, 1.0, 0.0 },
        ChangeCase { "DuckLinExp", 0.0f, gen_exported::kRelease, 4410.0, 0.0 },            // linear: 100 ms x 44.1
        ChangeCase { "Thresh", -6.0f, gen_exported::kThresh, 0.5011872336, 0.0 },
        ChangeCase { "Minimum", -12.0f, gen_exported::kGateatten, 0.2511886432, 0.0 },     // 10^-0.6
        ChangeCase { "Release", 200.0f, gen_exported::kRelease, 1917.3913440993, 0.0 },    // 8820 / 4.6f
        ChangeCase { "GateFbk", 1.0f, gen_exported::kGatefbk, 1.0, 0.0 },
        ChangeCase { "Cross", 1.0f, gen_exported::kCross, 1.0, 0.0 },
        ChangeCase { "Glide", 1.0f, gen_exported::kGlide, 1.0, 0.0 },
        ChangeCase { "MidiTrans", 12.0f, gen_exported::kDel1, 12000.0, 0.0 },
        ChangeCase { "DelayMod", 0.0f, gen_exported::kDelaymod, 0.0, 0.5 },
        ChangeCase { "Triplet", 0.0f, gen_exported::kDel1, 12000.0, 0.0 },                 // f = 2: 10 x 14/20 = 7 -> entry 2
        ChangeCase { "Dotted", 0.0f, gen_exported::kDel1, 12000.0, 0.0 },                  // f = 1: index 7 -> entry 2
        ChangeCase { "Percentage", 1.0f, gen_exported::kDel1, 12000.0, 0.0 }),
    [] (const auto& tp) { return std::string (tp.param.id); });

TEST (ValueTreeHandler, CompanionsAndSourceParametersConvertNothing)
{
    BridgeProcessor p (48000);
    p.makeBridge();
    p.setPlain ("InputGainLFOamount", 50.0f);
    p.setPlain ("InputGainLFOnum", 2.0f);
    p.setPlain ("isOn_lfo-3", 1.0f);
    p.setPlain ("freq_lfo-4", 5.0f);
    p.bridge->setParameterGen ("rate_lfo-1");
    p.bridge->setParameterGen ("NoSuchParameter");
    EXPECT_TRUE (allDspParametersZero (p));
}

TEST (ValueTreeHandler, NoDspStateConvertsNothing)
{
    BridgeProcessor p (48000);
    p.makeBridge();
    auto* state = p.genHandler->genState.exchange (nullptr);
    p.setPlain ("DryWet", 0.25f);
    p.setPlain ("DelayChooser", 2.0f);
    p.setPlain ("PitchNoteMIDI", 1.0f);
    EXPECT_FALSE (p.bridge->pitchFromMidi.load());
    p.genHandler->genState.store (state);
    EXPECT_TRUE (allDspParametersZero (p));
}

//============================================================================== filters
TEST (ValueTreeHandler, FilterCornersFollowTheSampleRate)
{
    {
        // 44100: "LowPassFreq" 22000 is computed at 0.49 x 44100 = 21609 Hz: L = 0.0314262, c0 = 0.956543284
        BridgeProcessor p (44100);
        p.makeBridge();
        p.bridge->setParameterGen ("LowPassFreq");
        EXPECT_NEAR (p.dsp (gen_exported::kC0), 0.956543284, 1e-8);
        EXPECT_NEAR (p.dsp (gen_exported::kD1), 1.91119719, 1e-8);
        EXPECT_NEAR (p.dsp (gen_exported::kA0), 0.998993051, 1e-8); // high-pass at 10 Hz
    }
    {
        // 32000, both corners 20000: the high-pass is held at 0.49 x 32000 = 15680 Hz, K = tan(0.49 pi_f) = 31.8206:
        // b1 = 1.91119719, b2 = 0.914975946 -> complex poles of radius sqrt(b2) = 0.9565 < 1
        BridgeProcessor p (32000);
        p.makeBridge();
        p.setPlain ("HighPassFreq", 20000.0f);
        p.setPlain ("LowPassFreq", 20000.0f);
        EXPECT_NEAR (p.dsp (gen_exported::kA0), 0.000944689323, 1e-9);
        EXPECT_NEAR (p.dsp (gen_exported::kB1), 1.91119719, 1e-7);
        EXPECT_NEAR (p.dsp (gen_exported::kB2), 0.914975946, 1e-7);
        EXPECT_LT (p.dsp (gen_exported::kB2), 1.0);
    }
}

//============================================================================== delay modes
TEST (ValueTreeHandler, SyncDelayAtFiveWithEachDivisorTable)
{
    struct Case
    {
        float triplet, dotted;
        double ms; // at 120 BPM, "Delay" 5
    };
    const Case cases[] = {
        { 0, 0, 62.5 },              // f 0: 5 x 8/20 = 2 -> entry 8
        { 1, 0, 500.0 / 6.0 },       // f 1: 3.5 -> 4 -> entry 6
        { 0, 1, 93.75000585937538 }, // f 2: index 4 -> entry 5.333333
        { 1, 1, 500.0 / 6.0 },       // f 3: 5 -> entry 6
    };
    for (const auto& c : cases)
    {
        BridgeProcessor p (48000);
        p.makeBridge();
        p.setPlain ("Triplet", c.triplet);
        p.setPlain ("Dotted", c.dotted);
        p.setPlain ("Delay", 5.0f);
        EXPECT_NEAR (p.dsp (gen_exported::kDel1), c.ms * 48.0, 1e-6) << c.triplet << c.dotted;
        EXPECT_NEAR (p.dsp (gen_exported::kDel2), c.ms * 48.0, 1e-6) << c.triplet << c.dotted;
        p.setPlain ("Var", 20.0f); // 1.2 and 0.8 of the length
        EXPECT_NEAR (p.dsp (gen_exported::kDel1), 1.2 * c.ms * 48.0, 1e-5) << c.triplet << c.dotted;
        EXPECT_NEAR (p.dsp (gen_exported::kDel2), 0.8 * c.ms * 48.0, 1e-5) << c.triplet << c.dotted;
    }
}

TEST (ValueTreeHandler, SyncDelayFollowsTheStoredTempo)
{
    BridgeProcessor p (48000);
    auto& bridge = p.makeBridge();
    p.setPlain ("Delay", 13.0f); // f 3: index 13 -> entry 1, one quarter note

    struct Case
    {
        double bpm, samples;
    };
    const Case cases[] = {
        { 90.0, 32000.0 },               // 666.67 ms x 48
        { 120.3, 60000.0 / 120.3 * 48.0 }, // 23940.15: a fractional tempo is kept as it is
        { 0.0, 2000000.0 },              // no tempo: 60000 ms x 48 = 2880000, limited by the DSP to 2000000
    };
    for (const auto& c : cases)
    {
        bridge.hostTempo = c.bpm;
        bridge.setParameterGen ("Delay");
        EXPECT_NEAR (p.dsp (gen_exported::kDel1), c.samples, 1e-6) << c.bpm;
    }
    bridge.hostTempo = 0.0;
    p.setPlain ("Delay", 0.0f); // entry 32: 60000 / 32 = 1875 ms -> 90000 samples
    EXPECT_NEAR (p.dsp (gen_exported::kDel1), 90000.0, 1e-6);
}

TEST (ValueTreeHandler, PitchModeAt48k)
{
    BridgeProcessor p (48000);
    auto& bridge = p.makeBridge();
    p.setPlain ("Pitch", 69.0f);
    p.setPlain ("VarPitch", 50.0f);
    p.setPlain ("DelayChooser", 2.0f);
    // F 440 Hz: base = 1000/440 - 16000/48000 = 1.9393939 ms; d1 = 1.5 base = 2.9090909 ms, d2 = 0.9696970 ms
    EXPECT_NEAR (p.dsp (gen_exported::kDel1), 2.9090909090909096 * 48.0, 1e-6);
    EXPECT_NEAR (p.dsp (gen_exported::kDel2), 0.9696969696969698 * 48.0, 1e-6);
    EXPECT_FALSE (bridge.pitchFromMidi.load());

    // transpose is ignored while MIDI is off
    p.setPlain ("MidiTrans", 12.0f);
    EXPECT_NEAR (p.dsp (gen_exported::kDel1), 2.9090909090909096 * 48.0, 1e-6);

    // MIDI on: note 57 + transpose 12 = 69 gives the same times
    p.setPlain ("Pitch", 57.0f);
    p.setPlain ("PitchNoteMIDI", 1.0f);
    EXPECT_TRUE (bridge.pitchFromMidi.load());
    EXPECT_NEAR (p.dsp (gen_exported::kDel1), 2.9090909090909096 * 48.0, 1e-6);
    EXPECT_NEAR (p.dsp (gen_exported::kDel2), 0.9696969696969698 * 48.0, 1e-6);
}

TEST (ValueTreeHandler, PitchFromMidiClearedOnLeavingPitchMode)
{
    BridgeProcessor p (48000);
    auto& bridge = p.makeBridge();
    p.setPlain ("DelayChooser", 2.0f);
    p.setPlain ("PitchNoteMIDI", 1.0f);
    ASSERT_TRUE (bridge.pitchFromMidi.load());

    p.setPlain ("DelayChooser", 0.0f); // Free, the MIDI switch still on
    EXPECT_FALSE (bridge.pitchFromMidi.load());
    p.setPlain ("DelayChooser", 2.0f);
    EXPECT_TRUE (bridge.pitchFromMidi.load());
    p.setPlain ("DelayChooser", 1.0f); // Sync
    EXPECT_FALSE (bridge.pitchFromMidi.load());
}

TEST (ValueTreeHandler, FreeModeWithPercentage)
{
    BridgeProcessor p (48000);
    p.makeBridge();
    p.setPlain ("DelayChooser", 0.0f);
    p.setPlain ("Del1", 1000.0f);
    p.setPlain ("Del2", 3000.0f);
    p.setPlain ("Var", 20.0f);
    // off: the times as set
    EXPECT_NEAR (p.dsp (gen_exported::kDel1), 48000.0, 1e-6);
    EXPECT_NEAR (p.dsp (gen_exported::kDel2), 144000.0, 1e-6);
    // on: 1000 -+ 20 % = 800 / 1200 ms whatever "Del2" holds
    p.setPlain ("Percentage", 1.0f);
    EXPECT_NEAR (p.dsp (gen_exported::kDel1), 38400.0, 1e-6);
    EXPECT_NEAR (p.dsp (gen_exported::kDel2), 57600.0, 1e-6);
}

//============================================================================== other groups
TEST (ValueTreeHandler, FeedbackReleaseAndBandWidthEnds)
{
    struct Case
    {
        const char* id;
        float value;
        ParamIndex dsp;
        double expected;
    };
    const Case cases[] = {
        { "FeedbackAtten", 0.0f, gen_exported::kFbkdamp, 0.0 },    // 0: never dies away
        { "FeedbackAtten", 1.0f, gen_exported::kFbkdamp, 1.0e4 },  // 10^(8 - 4)
        { "BandWidth", 0.0f, gen_exported::kFreq, 10.0 },
        { "BandWidth", 0.0f, gen_exported::kCeiling, -78.0 },      // -72 - 6
        { "BandWidth", 0.75f, gen_exported::kFreq, 1000.0 },
        { "BandWidth", 0.75f, gen_exported::kCeiling, -12.0 },
        { "BandWidth", 1.0f, gen_exported::kCeiling, -6.0 },
        { "Release", 1.0f, gen_exported::kRelease, 44.1 / (double) 4.6f },     // exponential law by default
        { "Release", 3000.0f, gen_exported::kRelease, 132300.0 / (double) 4.6f },
    };
    for (double sr : { 44100.0, 96000.0 }) // release is counted at 44100 whatever the rate
        for (const auto& c : cases)
        {
            BridgeProcessor p (sr);
            p.makeBridge();
            p.setPlain (c.id, c.value);
            p.bridge->setParameterGen (c.id); // also when the value is the default
            EXPECT_NEAR (p.dsp (c.dsp), c.expected, 1e-9 * std::max (1.0, std::abs (c.expected)))
                << c.id << " " << c.value << " at " << sr;
        }
}

TEST (ValueTreeHandler, SecondGrainRateVariesWithinHalfAndOneAndAHalf)
{
    BridgeProcessor p (48000);
    p.makeBridge();
    p.setPlain ("GainFreq", 16.0f); // g = 8: grainfreq1 within [4, 12)
    std::set<double> values;
    for (int i = 0; i < 50; ++i)
    {
        p.bridge->setParameterGen ("GainFreq");
        EXPECT_EQ (p.dsp (gen_exported::kGrainfreq), 8.0);
        const double g1 = p.dsp (gen_exported::kGrainfreq1);
        EXPECT_GE (g1, 4.0);
        EXPECT_LT (g1, 12.0);
        values.insert (g1);
    }
    EXPECT_GT (values.size(), 10u);
}

TEST (ValueTreeHandler, ModulatedValueReachesTheDsp)
{
    BridgeProcessor p (48000);
    auto& bridge = p.makeBridge();
    p.setPlain ("InputGainLFOnum", 1.0f); // amount 25 by default
    auto* source = bridge.lfoProcessor.lfos[0];
    source->isOn = true;
    source->outputValue = 0.5;
    bridge.lfoProcessor.checkParametersWithActiveLfo();

    // 0 dB in -72..36 is 0.6667; + 0.25 x 0.5 = 0.7917 -> 13.5 dB -> 10^(13.5/20) = 4.7315126
    bridge.lfoProcessor.refreshParametersLFO();
    EXPECT_NEAR (p.dsp (gen_exported::kIngain), 4.7315125896, 1e-5);
    source->outputValue = 0.0;
    bridge.lfoProcessor.refreshParametersLFO();
    EXPECT_NEAR (p.dsp (gen_exported::kIngain), 1.0, 1e-6);
}

//============================================================================== every modulated target
namespace
{
// What a target's modulated value reaches: a DSP parameter, or a source's frequency or cycle length.
enum class Drives
{
    dsp,
    sourceFrequency,
    sourceRate
};

struct ModulatedTarget
{
    std::string id;
    int source;       // the source assigned to it, 1..8
    float plain;      // the target's own value
    float amount;     // its "LFOamount"
    std::vector<std::pair<std::string, float>> context;   // set first: the delay mode or sync the value needs
    Drives drives;
    ParamIndex dsp;   // for Drives::dsp
    int driven;       // for the source targets: the source number in the ID
    std::function<double (double)> arrives;   // what reaches the DSP (or the source) for a modulated plain value
    std::array<double, 3> byHand;             // the same for outputs 0, 0.5 and 1, worked out by hand; NaN: not
    std::string variant = {};                 // names a second row of the same target
};

void PrintTo (const ModulatedTarget& t, std::ostream* os)
{
    *os << t.id << " from source " << t.source << ", plain " << t.plain << ", amount " << t.amount;
}

// The modulated plain value, written out here from its definition: the parameter's normalised value moved
// toward normalised value + amount / 100 (both held to 0..1) by the source's output, mapped back through
// the range (start, end and skew of the parameter; normalised = ((x - start) / (end - start))^skew).
double modulatedPlain (const juce::NormalisableRange<float>& range, double plain, double amount, double output)
{
    const double start = range.start, span = (double) range.end - start, skew = range.skew;
    const double base = std::pow ((std::clamp (plain, start, start + span) - start) / span, skew);
    const double top = std::clamp (base + amount / 100.0, 0.0, 1.0);
    const double bottom = std::clamp (base, 0.0, 1.0);
    const double m = std::clamp ((top - bottom) * output + bottom, 0.0, 1.0);
    return start + span * std::pow (m, 1.0 / skew);
}

constexpr double notWorked = std::numeric_limits<double>::quiet_NaN();

std::vector<ModulatedTarget> modulatedTargets()
{
    using namespace dsp_conversion;
    using Context = std::vector<std::pair<std::string, float>>;
    const Context freeMode { { "DelayChooser", 0.0f } }, syncMode { { "DelayChooser", 1.0f } },
                  pitchMode { { "DelayChooser", 2.0f } };
    constexpr double sr = 48000.0;
    // Sync mode with "Triplet" and "Dotted" on (f = 3) at the bridge's 120 BPM; "Delay" 10 is entry 2, a
    // quarter note / 2 = 250 ms. "Pitch" 48, "Var" and "VarPitch" 0 unless modulated.
    const auto syncDel1 = [] (double delay, double var) { return msToSamples (syncDelayTimes (delay, 3, var, 120.0).d1, sr); };
    const auto pitchDel1 = [] (double pitch, double varPitch) { return msToSamples (pitchDelayTimes (pitch, 0.0f, varPitch, sr).d1, sr); };
    const auto identity = [] (double m) { return m; };

    std::vector<ModulatedTarget> t {
        { "Del1", 1, 500.0f, 30.0f, freeMode, Drives::dsp, gen_exported::kDel1, 0,
          [] (double m) { return msToSamples (m, sr); }, { notWorked, notWorked, notWorked } },
        { "Del2", 2, 250.0f, -20.0f, freeMode, Drives::dsp, gen_exported::kDel2, 0,
          [] (double m) { return msToSamples (m, sr); }, { notWorked, notWorked, notWorked } },
        // 0..20 linear, base 5/20 = 0.25, top 0.5: output 0.5 gives 0.375 -> 7.5, output 1 gives 10. Truncated
        // indices 5, 7, 10 of the 21-entry table: entries 6, 4, 2 -> 500/6 = 83.33, 125, 250 ms -> x 48.
        { "Delay", 3, 5.0f, 25.0f, syncMode, Drives::dsp, gen_exported::kDel1, 0,
          [=] (double m) { return syncDel1 (m, 0.0); }, { 4000.0, 6000.0, 12000.0 } },
        { "Var", 4, 10.0f, 40.0f, syncMode, Drives::dsp, gen_exported::kDel1, 0,
          [=] (double m) { return syncDel1 (10.0, m); }, { notWorked, notWorked, notWorked } },
        // Free mode with "Percentage" on: "Var" spreads "Del1" (default 2000 ms); the second time is the longer.
        { "Var", 8, 10.0f, 40.0f, { { "DelayChooser", 0.0f }, { "Percentage", 1.0f } }, Drives::dsp,
          gen_exported::kDel2, 0, [] (double m) { return msToSamples (freeDelayTimes (2000.0, 2000.0, m, true).d2, sr); },
          { notWorked, notWorked, notWorked }, "Percentage" },
        // 12..96 linear: base 36/84, top + 0.3: notes 48, 60.6 -> 61, 73.2 -> 73.
        { "Pitch", 5, 48.0f, 30.0f, pitchMode, Drives::dsp, gen_exported::kDel1, 0,
          [=] (double m) { return pitchDel1 (m, 0.0); }, { notWorked, notWorked, notWorked } },
        { "VarPitch", 6, 20.0f, 30.0f, pitchMode, Drives::dsp, gen_exported::kDel1, 0,
          [=] (double m) { return pitchDel1 (48.0, m); }, { notWorked, notWorked, notWorked } },
        { "GainFreq", 7, 16.0f, 25.0f, {}, Drives::dsp, gen_exported::kGrainfreq, 0,
          [] (double m) { return m * 0.5; }, { notWorked, notWorked, notWorked } },
        { "ScrubFreq", 8, 2.5f, 25.0f, {}, Drives::dsp, gen_exported::kPanfreq, 0,
          [] (double m) { return panFrequency (m); }, { notWorked, notWorked, notWorked } },
        // 0..1 linear: 0.2 + 0.5 x output.
        { "Randomness", 1, 0.2f, 50.0f, {}, Drives::dsp, gen_exported::kRandfact, 0, identity, { 0.2, 0.45, 0.7 } },
        // -72..36 dB: base 72/108 = 0.6667, top 0.9167: 0, 13.5 and 27 dB -> 1, 10^0.675, 10^1.35.
        { "InputGain", 2, 0.0f, 25.0f, {}, Drives::dsp, gen_exported::kIngain, 0,
          [] (double m) { return decibelsToGain (m); }, { 1.0, 4.7315125896, 22.3872113857 } },
        { "HighPassFreq", 3, 1000.0f, 25.0f, {}, Drives::dsp, gen_exported::kA0, 0,
          [] (double m) { return filterCoefficients (m, 22000.0, sr).a0; }, { notWorked, notWorked, notWorked } },
        { "LowPassFreq", 4, 5000.0f, -25.0f, {}, Drives::dsp, gen_exported::kC0, 0,
          [] (double m) { return filterCoefficients (10.0, m, sr).c0; }, { notWorked, notWorked, notWorked } },
        { "Prefilter", 5, 0.3f, 40.0f, {}, Drives::dsp, gen_exported::kPrefilter, 0,
          [] (double m) { return toSingle (m); }, { notWorked, notWorked, notWorked } },
        // 0..2 linear: base 0.25, top 0.75 -> 0.5, 1, 1.5.
        { "Feedback", 6, 0.5f, 50.0f, {}, Drives::dsp, gen_exported::kFeedback, 0, identity, { 0.5, 1.0, 1.5 } },
        // 0.25, 0.5, 0.75 -> 10^(8 - 4a) = 10^7, 10^6, 10^5.
        { "FeedbackAtten", 7, 0.25f, 50.0f, {}, Drives::dsp, gen_exported::kFbkdamp, 0,
          [] (double m) { return feedbackDamping (m); }, { 1.0e7, 1.0e6, 1.0e5 } },
        { "Overdrive", 8, 10.0f, 20.0f, {}, Drives::dsp, gen_exported::kInmult, 0,
          [] (double m) { return overdrive (m).inmult; }, { notWorked, notWorked, notWorked } },
        // 0.5, 0.7, 0.9: 10 + 990 x 0.6667 = 670 Hz, 10 + 990 x 0.9333 = 934 Hz, above 0.75: 1000 + 3000 x 0.6 = 2800 Hz.
        { "BandWidth", 1, 0.5f, 40.0f, {}, Drives::dsp, gen_exported::kFreq, 0,
          [] (double m) { return bandWidth (m).freq; }, { 670.0, 934.0, 2800.0 } },
        // A negative amount moves it down: 0.5, 0.3, 0.1.
        { "DryWet", 2, 0.5f, -40.0f, {}, Drives::dsp, gen_exported::kDrywet, 0, identity, { 0.5, 0.3, 0.1 } },
        // -1..1: base 0.5, top 0.75 -> 0, 0.25, 0.5.
        { "Color", 3, 0.0f, 25.0f, {}, Drives::dsp, gen_exported::kColor, 0,
          [] (double m) { return toSingle (m); }, { 0.0, 0.25, 0.5 } },
        // -72..0 dB: base 48/72, top + 0.25: -24, -15, -6 dB -> 10^-1.2, 10^-0.75, 10^-0.3.
        { "OutputGain", 4, -24.0f, 25.0f, {}, Drives::dsp, gen_exported::kOutgain, 0,
          [] (double m) { return outputGainFromDecibels (m); }, { 0.0630957344, 0.1778279410, 0.5011872336 } },
        { "Thresh", 5, -24.0f, 30.0f, {}, Drives::dsp, gen_exported::kThresh, 0,
          [] (double m) { return decibelsToGain (m); }, { notWorked, notWorked, notWorked } },
        // -72..0 dB: base 0.5, top 0.75: -36, -27, -18 dB -> 10^-1.8, 10^-1.35, 10^-0.9.
        { "Minimum", 6, -36.0f, 25.0f, {}, Drives::dsp, gen_exported::kGateatten, 0,
          [] (double m) { return decibelsToGain (m); }, { 0.0158489319, 0.0446683592, 0.1258925412 } },
        // "DuckLinExp" is on by default: the release in samples is divided by 4.6.
        { "Release", 7, 100.0f, 20.0f, {}, Drives::dsp, gen_exported::kRelease, 0,
          [] (double m) { return releaseSamples (m, 1.0); }, { notWorked, notWorked, notWorked } },
    };

    // A source's frequency, driven by the next source (source 8's by source 1), upward and downward.
    for (int n = 1; n <= 8; ++n)
        t.push_back ({ "freq_lfo-" + std::to_string (n), n % 8 + 1, 0.5f * (float) n, n % 2 == 1 ? 25.0f : -25.0f,
                       {}, Drives::sourceFrequency, gen_exported::kA0, n, identity,
                       { notWorked, notWorked, notWorked } });

    // A synced source's cycle length, driven by the source itself: the choice index is truncated into the
    // rate table.
    for (int n = 1; n <= 8; ++n)
        t.push_back ({ "rate_lfo-" + std::to_string (n), n, (float) (8 + 2 * n), n % 2 == 1 ? 25.0f : 20.0f,
                       { { "syncChoice_lfo-" + std::to_string (n), 1.0f } }, Drives::sourceRate, gen_exported::kA0,
                       n, [] (double m) { return rateBeatsForChoice (m); },
                       // Choices 0..31, source 1 at 10: base 10/31, top + 0.25 -> 10, 13.875, 17.75 ->
                       // "1/8" 0.5, "1/4" 1, "1/1T" 2.666667 beats.
                       n == 1 ? std::array<double, 3> { 0.5, 1.0, 2.666667 }
                              : std::array<double, 3> { notWorked, notWorked, notWorked } });
    return t;
}

class ModulatedTargets : public ::testing::TestWithParam<ModulatedTarget>
{
};
} // namespace

// Every one of the 39 targets, held at source outputs 0, 0.5 and 1 and re-sent as a tick does: what arrives is
// the conversion of the modulated value, not of the knob's own value.
TEST_P (ModulatedTargets, ReceiveTheConvertedModulatedValue)
{
    const auto& t = GetParam();
    BridgeProcessor p (48000);
    auto& bridge = p.makeBridge();
    auto& engine = bridge.lfoProcessor;

    for (const auto& [id, value] : t.context)
        p.setPlain (id, value);
    p.setPlain (t.id, t.plain);
    p.setPlain (t.id + "LFOamount", t.amount);
    p.setPlain (t.id + "LFOnum", (float) t.source);
    p.setPlain ("isOn_lfo-" + juce::String (t.source), 1.0f);

    auto& source = *engine.lfos[t.source - 1];
    source.outputValue = 0.0;
    engine.checkParametersWithActiveLfo();
    ASSERT_TRUE (engine.activeTargets.contains (t.id));

    const auto& range = bridge.apvts.getParameter (t.id)->getNormalisableRange();
    const double plain = bridge.apvts.getRawParameterValue (t.id)->load();
    auto& driven = *engine.lfos[juce::jmax (1, t.driven) - 1];

    const double outputs[] = { 0.0, 0.5, 1.0 };
    for (size_t k = 0; k < std::size (outputs); ++k)
    {
        source.outputValue = outputs[k];
        engine.refreshParametersLFO();

        const double arrived = t.drives == Drives::dsp               ? p.dsp (t.dsp)
                               : t.drives == Drives::sourceFrequency ? driven.freqHz.load()
                                                                     : driven.rateBeats.load();
        const double expected = t.arrives (modulatedPlain (range, plain, t.amount, outputs[k]));
        // The engine works in single precision: a few parts in 10^6 of the value, whatever unit it ends in.
        const auto near = [] (double value) { return 2.0e-5 * std::max (std::abs (value), 0.01); };
        EXPECT_NEAR (arrived, expected, near (expected)) << t.id << " at output " << outputs[k];
        if (! std::isnan (t.byHand[k]))
        {
            EXPECT_NEAR (arrived, t.byHand[k], near (t.byHand[k])) << t.id << " at output " << outputs[k] << ", by hand";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (ValueTreeHandler, ModulatedTargets, ::testing::ValuesIn (modulatedTargets()),
                          [] (const ::testing::TestParamInfo<ModulatedTarget>& target)
                          { return juce::String (target.param.id + target.param.variant).replaceCharacter ('-', '_').toStdString(); });



//============================================================================== refresh job
TEST (ValueTreeHandler, RefreshSkipsDelayButRecomputesTheDelay)
{
    BridgeProcessor p (48000);
    auto& bridge = p.makeBridge<RecordingBridge>();
    bridge.refreshParameters();
    ASSERT_TRUE (bridge.runPendingRefresh());

    EXPECT_EQ (bridge.seen.size(), 154); // every parameter but "Delay"
    EXPECT_FALSE (bridge.seen.contains ("Delay"));
    EXPECT_TRUE (bridge.seen.contains ("Del1"));
    EXPECT_TRUE (bridge.seen.contains ("rate_lfo-8LFOamount"));
    EXPECT_NEAR (p.dsp (gen_exported::kDel1), 12000.0, 1e-6); // Sync default: 250 ms x 48
    EXPECT_NEAR (p.dsp (gen_exported::kDrywet), 0.5, 1e-7);

    // a tempo change followed by a refresh: a quarter note at 90 BPM is 666.67 ms, / 2 -> 16000 samples
    bridge.hostTempo = 90.0;
    bridge.refreshParameters();
    ASSERT_TRUE (bridge.runPendingRefresh());
    EXPECT_NEAR (p.dsp (gen_exported::kDel1), 16000.0, 1e-6);
}

TEST (ValueTreeHandler, RefreshRequestsBeforeARunAreServedOnce)
{
    BridgeProcessor p (48000);
    auto& bridge = p.makeBridge();
    EXPECT_FALSE (bridge.runPendingRefresh());
    bridge.refreshParameters();
    bridge.refreshParameters();
    bridge.refreshParameters();
    EXPECT_TRUE (bridge.runPendingRefresh());
    EXPECT_FALSE (bridge.runPendingRefresh());
    EXPECT_EQ (bridge.getRefreshCount(), 1);
}

TEST (ValueTreeHandler, RefreshFromAnotherThreadRunsOnTheMessageThreadTimer)
{
    BridgeProcessor p (48000);
    auto& bridge = p.makeBridge();
    std::thread audio ([&] { bridge.refreshParameters(); });
    audio.join();
    EXPECT_TRUE (allDspParametersZero (p));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return bridge.getRefreshCount() >= 1; }));
    EXPECT_NEAR (p.dsp (gen_exported::kDel1), 12000.0, 1e-6);
    ASSERT_TRUE (pumpMessagesPastTheBridgeTimer());
    EXPECT_EQ (bridge.getRefreshCount(), 1); // nothing more without a new request
}

TEST (ValueTreeHandler, RefreshRequestedBeforeDestructionDoesNothing)
{
    BridgeProcessor p (48000);
    p.makeBridge();
    p.bridge->refreshParameters();
    p.bridge.reset(); // the DSP handler stays
    ASSERT_TRUE (pumpMessagesPastTheBridgeTimer());
    EXPECT_TRUE (allDspParametersZero (p));
}

//============================================================================== real time
TEST (ValueTreeHandler, ConversionsAndRefreshRequestsAllocateNothing)
{
    BridgeProcessor p (48000);
    auto& bridge = p.makeBridge();
    p.setPlain ("GainFreqLFOnum", 1.0f);
    p.setPlain ("HighPassFreqLFOnum", 2.0f);
    bridge.lfoProcessor.lfos[0]->isOn = true;
    bridge.lfoProcessor.lfos[1]->isOn = true;
    bridge.lfoProcessor.checkParametersWithActiveLfo();

    std::vector<juce::String> ids;
    for (const char* id : ValueTreeHandler::listenedParameterIds())
        ids.emplace_back (id);

    for (int mode = 0; mode < 3; ++mode)
    {
        p.setPlain ("DelayChooser", (float) mode);
        AllocationCounter::Scope counting;
        for (const auto& id : ids)
            bridge.setParameterGen (id);
        bridge.lfoProcessor.refreshParametersLFO();
        bridge.refreshParameters();
        EXPECT_EQ (counting.stop(), 0u) << "mode " << mode;
    }
    bridge.runPendingRefresh();
}

//============================================================================== threads
// A host may destroy the plug-in on its own thread while the message thread runs the refresh timer.
TEST (ValueTreeHandlerConcurrency, DestroyedOffTheMessageThreadWhileTimersRun)
{
    for (int i = 0; i < 10; ++i)
    {
        BridgeProcessor p (8000);
        p.makeBridge();
        p.bridge->refreshParameters();
        pumpMessagesFor (i); // sometimes before, sometimes after the timer's first run

        std::atomic<bool> done { false };
        std::thread host ([&] {
            p.bridge->refreshParameters();
            p.bridge.reset();
            done = true;
        });
        const bool finished = pumpMessagesUntil ([&] { return done.load(); }, 10000);
        host.join();
        ASSERT_TRUE (finished);

        // whatever had run before, nothing converts once the bridge is gone
        {
            const GenHandler::StateUse use (*p.genHandler);
            gen_exported::setparameter (use.get(), gen_exported::kDrywet, 0.75, nullptr);
        }
        ASSERT_TRUE (pumpMessagesPastTheBridgeTimer());
        EXPECT_EQ (p.dsp (gen_exported::kDrywet), 0.75);
    }
}

// The tree's own timer writes parameter values into the tree on the message thread; a teardown on the
// host's thread must wait for such a callback instead of freeing the tree under it.
TEST (ValueTreeHandlerConcurrency, TeardownWaitsForARunningTimerCallback)
{
    struct SlowListener : juce::ValueTree::Listener
    {
        std::atomic<bool> armed { true };
        std::atomic<bool> inside { false };
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            if (! armed.exchange (false))
                return;
            inside = true;
            juce::Thread::sleep (50); // the host thread starts the teardown meanwhile
        }
    } listener;

    BridgeProcessor p (8000);
    p.makeBridge();
    p.bridge->apvts.state.addListener (&listener);
    p.setPlain ("DryWet", 0.25f); // flushed into the tree by the tree's next timer callback

    std::atomic<bool> done { false };
    std::thread host ([&] {
        while (! listener.inside.load())
            std::this_thread::yield();
        p.bridge.reset();
        done = true;
    });
    const bool finished = pumpMessagesUntil ([&] { return done.load(); }, 10000);
    host.join();
    EXPECT_TRUE (finished);
}

// A preparation swaps the DSP state while automation converts on another thread.
TEST (ValueTreeHandlerConcurrency, StateSwapDuringConversions)
{
    BridgeProcessor p (8000);
    auto& bridge = p.makeBridge();

    std::vector<juce::String> ids;
    for (const char* id : ValueTreeHandler::listenedParameterIds())
        ids.emplace_back (id);

    std::atomic<bool> stop { false };
    std::atomic<int> conversions { 0 };
    std::thread automation ([&] {
        while (! stop.load())
            for (const auto& id : ids)
            {
                bridge.setParameterGen (id);
                conversions.fetch_add (1);
            }
    });
    std::thread audio ([&] {
        while (! stop.load())
        {
            bridge.refreshParameters();
            bridge.setParameterGen (ids[10]);
        }
    });

    for (int i = 0; i < 20; ++i)
    {
        p.genHandler->replaceState (gen_exported::create (8000, 64));
        bridge.runPendingRefresh();
    }
    while (conversions.load() < 1000)
        std::this_thread::yield();
    stop = true;
    automation.join();
    audio.join();

    // the last state has been converted into by the refresh
    bridge.refreshParameters();
    ASSERT_TRUE (bridge.runPendingRefresh());
    EXPECT_NEAR (p.dsp (gen_exported::kDrywet), 0.5, 1e-7);
}
