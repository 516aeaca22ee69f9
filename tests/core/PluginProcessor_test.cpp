#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "core/ProcessorTestSupport.h"
#include "engine/gen_exported.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"

namespace
{
struct ProcessorTest : ::testing::Test
{
    OrvanelAudioProcessor processor;
    FakePlayHead playHead;

    void SetUp() override { processor.setPlayHead(&playHead); }

    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { processor.processBlock(buffer, midi); }

    void process(int samples, int channels = 2)
    {
        juce::AudioBuffer<float> buffer(channels, samples);
        fillSignal(buffer, std::min(channels, 2), 0);
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
    }

    double dsp(int index)
    {
        const GenHandler::StateUse use(*processor.processorObj->genHandler);
        return gen_exported::getparameter(use.get(), index);
    }

    // Sync mode, a half note per echo: Triplet + 2 x Dotted = 3 picks the 21-entry table, "Delay" 10 its
    // entry 2, so "del1" = 60000 / tempo / 2 ms = 1440000 / tempo samples at 48 kHz.
    void setHalfNoteSync()
    {
        setPlain(processor, "DelayChooser", 1.0f);
        setPlain(processor, "Triplet", 1.0f);
        setPlain(processor, "Dotted", 1.0f);
        setPlain(processor, "Delay", 10.0f);
        setPlain(processor, "Var", 0.0f);
    }
};

// Prepares as a host does (rate first, then prepareToPlay) and nothing else: no message loop runs.
void prepareWithoutMessages(OrvanelAudioProcessor& p, double rate, int block)
{
    bridgeOf(p).hostIsMax = false;
    bridgeOf(p).hostIsOwnApp = false;
    p.setRateAndBufferSizeDetails(rate, block);
    p.prepareToPlay(rate, block);
}
} // namespace

TEST_F(ProcessorTest, AnswersTheHostsConstantQuestions)
{
    EXPECT_EQ(processor.getName(), "Orvanel Delay");
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_TRUE(processor.hasEditor());
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    processor.setCurrentProgram(3);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getLatencySamples(), 0);
}

// The one program has a name in every format: VST3 hosts refuse a nameless one, LV2 hosts list it blank.
TEST(ProcessorPrograms, TheOneProgramIsNamedDefaultInEveryFormat)
{
    using Wrapper = juce::AudioProcessor::WrapperType;
    for (auto wrapper : { Wrapper::wrapperType_Undefined, Wrapper::wrapperType_VST3, Wrapper::wrapperType_LV2,
                          Wrapper::wrapperType_Standalone, Wrapper::wrapperType_AudioUnit })
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(wrapper);   // as each format's wrapper does
        OrvanelAudioProcessor p;
        juce::AudioProcessor::setTypeOfNextNewPlugin(Wrapper::wrapperType_Undefined);
        ASSERT_EQ(p.wrapperType, wrapper);
        EXPECT_EQ(p.getNumPrograms(), 1);
        EXPECT_EQ(p.getProgramName(0), "Default") << p.getWrapperTypeDescription(wrapper);
    }
}

TEST_F(ProcessorTest, StartsWithBothStereoBusesActiveAndAcceptsEveryLayout)
{
    EXPECT_EQ(processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ(processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");

    const juce::AudioChannelSet sets[] = { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::mono(),
                                           juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create5point1() };
    for (const auto& in : sets)
        for (const auto& out : sets)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add(in);
            layout.outputBuses.add(out);
            EXPECT_TRUE(processor.checkBusesLayoutSupported(layout));
        }
}

TEST_F(ProcessorTest, MidiNoteSetsPitchOnlyWhilePitchFollowsMidi)
{
    struct Case
    {
        bool pitchMode;
        std::vector<std::pair<int, int>> notes; // note, velocity, in buffer order
        float expected;                          // normalised "Pitch" after the block
    };
    const float initial = 0.25f;
    const Case cases[] = {
        { true, { { 60, 100 } }, 48.0f / 84.0f },               // (60 - 12) / 84
        { true, { { 12, 1 } }, 0.0f },                          // lowest note taken
        { true, { { 96, 127 } }, 1.0f },                        // highest note taken
        { true, { { 11, 100 } }, initial },                     // below the range
        { true, { { 97, 100 } }, initial },                     // above the range
        { true, { { 60, 0 } }, initial },                       // a note-on of velocity 0 is a note-off
        { true, { { 48, 90 }, { 72, 90 } }, 60.0f / 84.0f },    // the later note decides
        { false, { { 60, 100 } }, initial },                    // free mode ignores MIDI
    };

    for (const auto& c : cases)
    {
        OrvanelAudioProcessor p;
        prepare(p, 48000.0, 256);
        setPlain(p, "DelayChooser", c.pitchMode ? 2.0f : 0.0f);
        setPlain(p, "PitchNoteMIDI", 1.0f);
        auto* pitch = bridgeOf(p).apvts.getParameter("Pitch");
        pitch->setValueNotifyingHost(initial);

        juce::AudioBuffer<float> buffer(2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        int position = 10;
        for (auto [note, velocity] : c.notes)
            midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(velocity)), position++);
        const int eventsBefore = midi.getNumEvents();
        p.processBlock(buffer, midi);

        EXPECT_FLOAT_EQ(pitch->getValue(), c.expected) << "first note " << c.notes.front().first;
        EXPECT_EQ(midi.getNumEvents(), eventsBefore);
    }
}

TEST_F(ProcessorTest, LeavingPitchModeStopsMidiFromRewritingPitch)
{
    prepare(processor, 48000.0, 256);
    setPlain(processor, "PitchNoteMIDI", 1.0f);
    setPlain(processor, "DelayChooser", 2.0f);
    setPlain(processor, "DelayChooser", 0.0f);
    auto* pitch = bridgeOf(processor).apvts.getParameter("Pitch");
    pitch->setValueNotifyingHost(0.25f);

    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    processor.processBlock(buffer, midi);
    EXPECT_FLOAT_EQ(pitch->getValue(), 0.25f);
}

TEST_F(ProcessorTest, TicksAtThreeHundredHertzCarryingTheRemainder)
{
    // At 48000 Hz one tick every 160 samples (increment 300 / 48000 = 0.00625).
    prepare(processor, 48000.0, 512);
    auto& bridge = bridgeOf(processor);
    setPlain(processor, "isOn_lfo-1", 1.0f);
    setPlain(processor, "DryWetLFOnum", 1.0f);
    bridge.lfoProcessor.refreshLFOProp();
    bridge.lfoProcessor.checkParametersWithActiveLfo();

    int ticks = 0;
    auto forward = bridge.lfoProcessor.onParameterRefresh;
    bridge.lfoProcessor.onParameterRefresh = [&](const juce::String& id) {
        ticks += id == "DryWet" ? 1 : 0;
        forward(id);
    };

    struct Step
    {
        int samples;
        int expectedTicks; // accumulated 0.00625 x samples, whole ticks taken once per sample
    };
    const Step steps[] = {
        { 256, 1 }, // 1.6 -> one tick, 0.6 carried
        { 256, 2 }, // 0.6 + 1.6 = 2.2 -> two ticks, 0.2 carried
        { 64, 0 },  // 0.2 + 0.4 = 0.6
        { 80, 1 },  // 0.6 + 0.5 = 1.1 -> one tick, 0.1 carried
        { 64, 0 },  // 0.1 + 0.4 = 0.5
        { 0, 0 },   // an empty block ticks nothing
    };
    for (const auto& s : steps)
    {
        ticks = 0;
        process(s.samples);
        EXPECT_EQ(ticks, s.expectedTicks) << s.samples;
    }
    bridge.lfoProcessor.onParameterRefresh = forward;
}

TEST_F(ProcessorTest, EmptyBlockLeavesScopeAloneAndZeroesIndicators)
{
    prepare(processor, 48000.0, 256);
    process(256);
    auto& engine = *processor.processorObj;
    const auto index = engine.vmeter.scopeWriteIndex;
    EXPECT_EQ(index, 256u);
    const float before = engine.vmeter.scopeBuffer[0][10];

    engine.ledLevel = 0.7f;
    engine.indicatorLevel = 0.7f;
    process(0);
    EXPECT_EQ(engine.vmeter.scopeWriteIndex, index);
    EXPECT_EQ(engine.vmeter.scopeBuffer[0][10], before);
    EXPECT_EQ(engine.ledLevel.load(), 0.0f);
    EXPECT_EQ(engine.indicatorLevel.load(), 0.0f);
}

TEST_F(ProcessorTest, ScopeRingWrapsAfter512Frames)
{
    prepare(processor, 48000.0, 512);
    process(300);
    process(300);
    EXPECT_EQ(processor.processorObj->vmeter.scopeWriteIndex, 88u); // 600 - 512
}

TEST_F(ProcessorTest, RefusedDspStatePassesTheInputThrough)
{
    prepare(processor, 48000.0, 128);
    {
        GenHandler::StateUse use(*processor.processorObj->genHandler);
        double* ins[2] = { nullptr, nullptr };
        double* outs[6] = {};
        gen_exported::process(use.get(), ins, outs, 1); // a null channel refuses the state
        ASSERT_NE(gen_exported::errorCode(use.get()), 0);
    }

    juce::AudioBuffer<float> buffer(2, 128);
    fillSignal(buffer, 2, 0);
    juce::AudioBuffer<float> original(buffer);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ(buffer.getSample(ch, i), original.getSample(ch, i)) << ch << " " << i;
}

TEST_F(ProcessorTest, DelayFollowsEachTempoChangeWithoutMessageThreadWork)
{
    prepare(processor, 48000.0, 256);
    setHalfNoteSync();
    auto& bridge = bridgeOf(processor);
    const int start = bridge.getRefreshCount();

    struct Step
    {
        double bpm;
        double expectedTempo;
    };
    const double fractional = static_cast<double>(static_cast<float>(120.3)); // kept in single precision
    const Step steps[] = {
        { 120.0, 120.0 }, // the stored default
        { 90.0, 90.0 },
        { 90.0, 90.0 },
        { 120.3, fractional },
        { 120.3, fractional }, // a fractional tempo settles
    };
    for (const auto& s : steps)
    {
        playHead.set(s.bpm);
        process(256); // stores the position the next block reads
        process(256);
        EXPECT_EQ(bridge.hostTempo.load(), s.expectedTempo) << s.bpm;
        EXPECT_NEAR(dsp(gen_exported::kDel1), 1440000.0 / s.expectedTempo, 1e-6) << s.bpm;
    }
    // The delay follows on the audio thread; the message thread has nothing to re-send.
    EXPECT_FALSE(bridge.runPendingRefresh());
    EXPECT_EQ(bridge.getRefreshCount(), start);
}

TEST_F(ProcessorTest, OwnApplicationKeepsItsTempo)
{
    prepare(processor, 48000.0, 256);
    auto& bridge = bridgeOf(processor);
    bridge.hostIsOwnApp = true;
    const int start = bridge.getRefreshCount();
    playHead.set(90.0);
    process(256);
    process(256);
    bridge.runPendingRefresh();
    EXPECT_EQ(bridge.hostTempo.load(), 120.0);
    EXPECT_EQ(bridge.getRefreshCount(), start);
}

TEST_F(ProcessorTest, PositionWithoutTempoKeepsTheStoredTempo)
{
    prepare(processor, 48000.0, 64);
    setHalfNoteSync();

    struct Step
    {
        std::optional<double> bpm; // none: the host reports a position without a tempo
        double expectedTempo;
    };
    const Step steps[] = {
        { std::nullopt, 120.0 }, // from the start: 120, a 250 ms echo (12000 samples), not 1 BPM's 30 s
        { 90.0, 90.0 },          // a host that reports a tempo is followed
        { std::nullopt, 90.0 },  // and a later position without one leaves it
        { 150.0, 150.0 },
    };
    for (const auto& s : steps)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying(true);
        if (s.bpm)
            info.setBpm(*s.bpm);
        playHead.position = info;
        process(64);
        process(64);
        EXPECT_EQ(bridgeOf(processor).hostTempo.load(), s.expectedTempo);
        EXPECT_NEAR(dsp(gen_exported::kDel1), 1440000.0 / s.expectedTempo, 1e-6);
    }
}

TEST_F(ProcessorTest, ChannelLayoutsUseOnlyTheChannelsThatExist)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
    };
    // Dry only: each DSP output is its input times the output smoother, so the layouts can be compared
    // against a stereo reference sample for sample.
    const Case cases[] = { { Set::mono(), Set::mono() }, { Set::mono(), Set::stereo() }, { Set::stereo(), Set::mono() },
                           { Set::disabled(), Set::stereo() }, { Set::stereo(), Set::disabled() },
                           { Set::stereo(), Set::create5point1() } };

    auto run = [](OrvanelAudioProcessor& p, int channels, int numInputChannels) {
        setPlain(p, "DryWet", 0.0f);
        bridgeOf(p).runPendingRefresh();
        juce::AudioBuffer<float> buffer(std::max(channels, 1), 512);
        std::vector<juce::AudioBuffer<float>> out;
        for (int b = 0; b < 8; ++b)
        {
            buffer.setSize(std::max(channels, 1), 512, false, false, true);
            fillSignal(buffer, std::min(numInputChannels, 2), b * 512);
            // Output-only channels arrive with leftovers the host did not clear.
            for (int ch = numInputChannels; ch < buffer.getNumChannels(); ++ch)
                juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), 9.0f, 512);
            juce::MidiBuffer midi;
            p.processBlock(buffer, midi);
            out.push_back(buffer);
        }
        return out;
    };

    OrvanelAudioProcessor reference;
    prepare(reference, 48000.0, 512);
    const auto ref = run(reference, 2, 2);

    for (const auto& c : cases)
    {
        OrvanelAudioProcessor p;
        setLayout(p, c.in, c.out);
        prepare(p, 48000.0, 512);
        const int ins = c.in.size(), outs = c.out.size();
        const auto got = run(p, std::max(ins, outs), ins);
        const juce::String name = c.in.getDescription() + " -> " + c.out.getDescription();

        for (int b = 0; b < 8; ++b)
            for (int i = 0; i < 512; ++i)
            {
                const float refL = ref[(size_t) b].getSample(0, i), refR = ref[(size_t) b].getSample(1, i);
                const float inL = testSignal(0, b * 512 + i), inR = testSignal(1, b * 512 + i);
                if (outs == 1)
                {
                    const double dL = ins == 0 ? 0.0 : refL;
                    const double dR = ins == 0 ? 0.0 : (ins == 1 ? refL : refR);
                    // The reference's channels were each rounded to float before this mean: allow those
                    // two roundings (half an ulp of values below 0.5 each).
                    ASSERT_NEAR(got[(size_t) b].getSample(0, i), (dL + dR) * 0.5, 6e-8) << name << " " << i;
                }
                else if (outs >= 2)
                {
                    const float expL = ins == 0 ? 0.0f : refL;
                    const float expR = ins == 0 ? 0.0f : (ins == 1 ? refL : refR);
                    ASSERT_EQ(got[(size_t) b].getSample(0, i), expL) << name << " " << i;
                    ASSERT_EQ(got[(size_t) b].getSample(1, i), expR) << name << " " << i;
                    for (int ch = 2; ch < outs; ++ch)
                        ASSERT_EQ(got[(size_t) b].getSample(ch, i), 0.0f) << name;
                }
                else
                {
                    // No output bus: the input channels are left as they came.
                    ASSERT_EQ(got[(size_t) b].getSample(0, i), inL) << name;
                    ASSERT_EQ(got[(size_t) b].getSample(1, i), inR) << name;
                }
            }
    }
}

TEST_F(ProcessorTest, HostileBlocksLongerThanPreparedMatchPreparedPieces)
{
    // A 2000-sample block after preparing for 512 runs as 512 + 512 + 512 + 464.
    OrvanelAudioProcessor pieces;
    prepare(processor, 44100.0, 512);
    prepare(pieces, 44100.0, 512);
    for (auto* p : { &processor, &pieces })
    {
        setPlain(*p, "Feedback", 1.0f);   // half of the 0..2 range
        bridgeOf(*p).runPendingRefresh();
    }
    // The second stage's grain rate is drawn at random by every conversion: give both the same one.
    {
        GenHandler::StateUse a(*processor.processorObj->genHandler), b(*pieces.processorObj->genHandler);
        gen_exported::setparameter(b.get(), gen_exported::kGrainfreq1, gen_exported::getparameter(a.get(), gen_exported::kGrainfreq1), nullptr);
    }

    juce::AudioBuffer<float> big(2, 2000);
    fillSignal(big, 2, 0);
    juce::MidiBuffer midi;
    processor.processBlock(big, midi);

    juce::AudioBuffer<float> all(2, 2000);
    for (int start = 0; start < 2000; start += 512)
    {
        const int len = std::min(512, 2000 - start);
        juce::AudioBuffer<float> part(2, len);
        fillSignal(part, 2, start);
        pieces.processBlock(part, midi);
        for (int ch = 0; ch < 2; ++ch)
            all.copyFrom(ch, start, part, ch, 0, len);
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(big.getSample(ch, i), all.getSample(ch, i)) << ch << " " << i;
}

TEST_F(ProcessorTest, HostileBlockSizesAndRatesStayFinite)
{
    for (double rate : { 44100.0, 96000.0 })
        for (int block : { 1, 64, 512, 5000 })
        {
            OrvanelAudioProcessor p;
            prepare(p, rate, std::min(block, 512));
            setPlain(p, "Feedback", 2.0f);   // the top of the range: the loudest the loop gets
            bridgeOf(p).runPendingRefresh();
            juce::AudioBuffer<float> buffer(2, block);
            juce::MidiBuffer midi;
            for (int n = 0; n < 4; ++n)
            {
                fillSignal(buffer, 2, n * block);
                p.processBlock(buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                        ASSERT_TRUE(std::isfinite(buffer.getSample(ch, i))) << rate << " " << block;
            }
        }
}

TEST_F(ProcessorTest, PreparingTwiceKeepsTheNameMapAndFollowsTheRate)
{
    auto& bridge = bridgeOf(processor);
    const int refreshes = bridge.getRefreshCount();
    prepare(processor, 44100.0, 256);
    prepare(processor, 96000.0, 128);
    EXPECT_EQ(bridge.getRefreshCount() - refreshes, 2);
    EXPECT_EQ(bridge.genParamIndex.size(), 39u);
    EXPECT_EQ(bridge.genParamIndex.at("a0"), 0);
    EXPECT_EQ(bridge.genParamIndex.at("thresh"), 38);
    EXPECT_DOUBLE_EQ(bridge.lfoProcessor.tickIncrement, 300.0 / 96000.0);
    GenHandler::StateUse use(*processor.processorObj->genHandler);
    EXPECT_EQ(use.get()->sampleRate, 96000.0);
}

TEST_F(ProcessorTest, MissingPositionIsTakenAsItComesOutsideLV2)
{
    prepare(processor, 48000.0, 480);
    playHead.set(120.0, 8.0, true);
    process(480);
    ASSERT_TRUE(processor.lastPositionInfo.hasValue());
    playHead.position = {};
    process(480);
    EXPECT_FALSE(processor.lastPositionInfo.hasValue());
}

TEST(ContinuedPosition, MovesAlongOnlyWhilePlaying)
{
    juce::AudioPlayHead::PositionInfo last;
    last.setBpm(120.0);
    last.setPpqPosition(8.0);
    last.setTimeInSamples(96000);
    last.setTimeInSeconds(2.0);

    struct Case
    {
        bool playing;
        int samples;
        double rate;
        double ppq;       // 8 + samples / rate x 120 / 60
        juce::int64 time; // 96000 + samples
    };
    const Case cases[] = {
        { true, 480, 48000.0, 8.02, 96480 },    // 10 ms at 2 beats per second
        { true, 24000, 48000.0, 9.0, 120000 },  // half a second is one beat
        { false, 24000, 48000.0, 8.0, 96000 },  // stopped: stays
        { true, 480, 0.0, 8.0, 96000 },         // no rate yet: stays
    };
    for (const auto& c : cases)
    {
        last.setIsPlaying(c.playing);
        const auto next = OrvanelAudioProcessor::continuePosition(last, c.samples, c.rate);
        EXPECT_DOUBLE_EQ(*next.getPpqPosition(), c.ppq) << c.samples;
        EXPECT_EQ(*next.getTimeInSamples(), c.time);
        EXPECT_EQ(next.getIsPlaying(), c.playing);
        EXPECT_EQ(*next.getBpm(), 120.0);
    }
}

TEST_F(ProcessorTest, ProcessBlockNeitherAllocatesNorLocksWithNoteTempoAndEverySource)
{
    prepare(processor, 48000.0, 512);
    auto& bridge = bridgeOf(processor);
    for (int n = 1; n <= 8; ++n)
        setPlain(processor, "isOn_lfo-" + juce::String(n), 1.0f);
    const auto ids = bridge.modulatableParameterIds;
    for (int i = 0; i < ids.size(); ++i)
        setPlain(processor, ids[i] + "LFOnum", static_cast<float>(i % 8 + 1));
    setPlain(processor, "DelayChooser", 2.0f);
    setPlain(processor, "PitchNoteMIDI", 1.0f);
    bridge.lfoProcessor.refreshLFOProp();
    bridge.lfoProcessor.checkParametersWithActiveLfo();
    bridge.runPendingRefresh();
    ASSERT_EQ(bridge.lfoProcessor.activeTargets.size(), ids.size());

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 3);
    juce::MidiBuffer none;
    fillSignal(buffer, 2, 0);
    playHead.set(120.0, 0.0, true);
    processor.processBlock(buffer, none); // the first block stores a position

    // Counted on this thread only, the one that runs the blocks; block 20 also sees the new tempo.
    std::size_t allocations = 0, frees = 0, locks = 0;
    for (int b = 0; b < 40; ++b)
    {
        playHead.set(b < 19 ? 120.0 : 97.5, b * 0.5, true);
        AllocationCounter::arm();
        processor.processBlock(buffer, b == 10 || b == 20 ? midi : none);
        AllocationCounter::disarm();
        allocations += AllocationCounter::allocations();
        frees += AllocationCounter::deallocations();
        locks += AllocationCounter::mutexLocks();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(frees, 0u);
    if (AllocationCounter::countsLibraryCalls())
    {
        EXPECT_EQ(locks, 0u);
    }
    EXPECT_FLOAT_EQ(bridge.apvts.getParameter("Pitch")->getValue(), 48.0f / 84.0f);
    EXPECT_EQ(bridge.hostTempo.load(), 97.5);
    if (! AllocationCounter::countsLibraryCalls())
        GTEST_SKIP() << "sanitizer build: only operator new is counted, malloc and mutex locks are not";
}

TEST_F(ProcessorTest, PassesInputThroughFromTheFirstBlockWithoutAMessageLoop)
{
    setPlain(processor, "DryWet", 0.0f);
    prepareWithoutMessages(processor, 48000.0, 512);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < 3; ++b)
    {
        fillSignal(buffer, 2, b * 512);
        processor.processBlock(buffer, midi);
        // All dry at 0 dB: the input times the output gain's smoother, which starts at 0 and moves a
        // thousandth of the way to 1 per sample, 1 - 0.999^(k + 1) at sample k.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                const long k = b * 512 + i;
                const double expected = testSignal(ch, k) * (1.0 - std::pow(0.999, static_cast<double>(k + 1)));
                ASSERT_NEAR(buffer.getSample(ch, i), expected, 1e-6) << "block " << b << " ch " << ch << " " << i;
            }
    }
}

TEST_F(ProcessorTest, TempoChangeReachesTheDelayInTheNextBlockWithoutAMessageLoop)
{
    prepareWithoutMessages(processor, 48000.0, 256);
    setHalfNoteSync();
    playHead.set(120.0);
    process(256);
    process(256);
    EXPECT_NEAR(dsp(gen_exported::kDel1), 12000.0, 1e-6); // 250 ms

    playHead.set(90.0);
    process(256); // stores 90
    process(256); // sees it at its end
    EXPECT_NEAR(dsp(gen_exported::kDel1), 16000.0, 1e-6); // 333.33 ms at 48 kHz
}

namespace
{
// Counts the changes of one parameter that reach the host, and on which thread.
struct HostListener : juce::AudioProcessorListener
{
    int index = -1;
    std::atomic<int> changes { 0 };
    std::atomic<float> lastValue { -1.0f };
    std::atomic<bool> offTheMessageThread { false };

    void audioProcessorParameterChanged(juce::AudioProcessor*, int parameterIndex, float newValue) override
    {
        if (parameterIndex != index)
            return;
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            offTheMessageThread = true;
        lastValue = newValue;
        ++changes;
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace

TEST_F(ProcessorTest, NoteReachesTheDelayAtOnceAndTheHostOnTheMessageThread)
{
    prepare(processor, 48000.0, 256);
    setPlain(processor, "DelayChooser", 2.0f);
    setPlain(processor, "PitchNoteMIDI", 1.0f);
    setPlain(processor, "MidiTrans", 0.0f);
    setPlain(processor, "VarPitch", 0.0f);
    auto& bridge = bridgeOf(processor);
    auto* pitch = bridge.apvts.getParameter("Pitch");

    HostListener host;
    host.index = pitch->getParameterIndex();
    processor.addListener(&host);

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(100)), 0);
    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    // The block runs on another thread, as a host's audio thread does.
    std::thread audio([&] { processor.processBlock(buffer, midi); });
    audio.join();

    // Note 69 is 440 Hz: one period less 16 samples, 48000 / 440 - 16 samples.
    EXPECT_NEAR(dsp(gen_exported::kDel1), 48000.0 / 440.0 - 16.0, 1e-3);
    EXPECT_FLOAT_EQ(pitch->getValue(), 57.0f / 84.0f);
    EXPECT_EQ(host.changes.load(), 0); // nobody was told on the audio thread

    ASSERT_TRUE(test_support::pumpMessagesUntil([&] { return host.changes.load() > 0; }));
    EXPECT_FALSE(host.offTheMessageThread.load());
    EXPECT_FLOAT_EQ(host.lastValue.load(), 57.0f / 84.0f);
    EXPECT_EQ(plainOf(processor, "Pitch"), 69.0f); // the tree has it too, for the saved state
    EXPECT_NEAR(dsp(gen_exported::kDel1), 48000.0 / 440.0 - 16.0, 1e-3);
    processor.removeListener(&host);
}

// A note played just before a project is restored must not overwrite the restored "Pitch" when the host is
// told of it later.
TEST_F(ProcessorTest, RestoredPitchWinsOverANoteNotYetReported)
{
    OrvanelAudioProcessor saved;
    setPlain(saved, "DelayChooser", 2.0f);
    setPlain(saved, "PitchNoteMIDI", 1.0f);
    setPlain(saved, "Pitch", 60.0f);
    juce::MemoryBlock state;
    saved.getStateInformation(state);

    prepare(processor, 48000.0, 256);
    setPlain(processor, "DelayChooser", 2.0f);
    setPlain(processor, "PitchNoteMIDI", 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(100)), 0);
    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    std::thread audio([&] { processor.processBlock(buffer, midi); });
    audio.join();
    ASSERT_FLOAT_EQ(bridgeOf(processor).apvts.getParameter("Pitch")->getValue(), 57.0f / 84.0f);

    processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    auto& bridge = bridgeOf(processor);
    // The restore's re-send and the pending note are served by the same timer run.
    ASSERT_TRUE(test_support::pumpMessagesUntil([&] { return ! bridge.isRefreshPending(); }));
    EXPECT_EQ(plainOf(processor, "Pitch"), 60.0f);
}

// Some hosts destroy the plug-in on their own thread while the message thread runs the plug-in's timers.
TEST(ProcessorConcurrency, DestroyedOffTheMessageThreadWhileReSendsRun)
{
    for (int round = 0; round < 30; ++round)
    {
        auto owned = std::make_unique<OrvanelAudioProcessor>();
        prepare(*owned, 8000.0, 64);
        auto* bridge = &bridgeOf(*owned);

        std::atomic<bool> done { false };
        std::thread host([&] {
            // Ask for a re-send and start tearing down as soon as the timer has taken it up.
            bridge->refreshParameters();
            while (bridge->isRefreshPending())
                std::this_thread::yield();
            for (int spin = 0; spin < round * 20; ++spin)
                std::this_thread::yield();
            owned.reset();
            done = true;
        });
        const bool finished = test_support::pumpMessagesUntil([&] { return done.load(); }, 20000);
        host.join();
        ASSERT_TRUE(finished) << "round " << round;
    }
}

// Notes arrive on the audio thread while the message thread tells the host and the tree about them.
TEST(ProcessorConcurrency, NotesFromTheAudioThreadReachTheTreeInTheEnd)
{
    OrvanelAudioProcessor p;
    prepare(p, 48000.0, 64);
    setPlain(p, "DelayChooser", 2.0f);
    setPlain(p, "PitchNoteMIDI", 1.0f);
    setPlain(p, "MidiTrans", 0.0f);
    setPlain(p, "VarPitch", 0.0f);

    const int blocks = 400;
    const auto noteOf = [](int b) { return 40 + b % 30; };
    std::atomic<bool> done { false };
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 64);
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::noteOn(1, noteOf(b), static_cast<juce::uint8>(100)), 0);
            p.processBlock(buffer, midi);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        done = true;
    });
    const bool finished = test_support::pumpMessagesUntil([&] { return done.load(); }, 20000);
    audio.join();
    ASSERT_TRUE(finished);

    const int last = noteOf(blocks - 1); // 49
    ASSERT_TRUE(test_support::pumpMessagesUntil([&] { return plainOf(p, "Pitch") == static_cast<float>(last); }));
    // One period of the note less 16 samples; 0.057762265 is ln 2 / 12.
    const double frequency = 440.0 * std::exp((last - 69) * 0.057762265);
    const GenHandler::StateUse use(*p.processorObj->genHandler);
    EXPECT_NEAR(gen_exported::getparameter(use.get(), gen_exported::kDel1), 48000.0 / frequency - 16.0, 1e-6);
}
