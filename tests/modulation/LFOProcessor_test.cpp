#include <cmath>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <ostream>
#include <thread>

#include "core/ParameterTable.h"
#include "modulation/LFOProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ParameterTestProcessor.h"

namespace
{
// The engine against a parameter tree built from the plug-in's layout, wired the way the parameter
// bridge wires it; onParameterRefresh records what the engine asks to re-send.
class ModulationEngine : public ::testing::Test
{
protected:
    ModulationEngine()
    {
        engine.setModulatableIds (ParameterTable::modulatableParameterIds());
        engine.onParameterRefresh = [this] (const juce::String& id) { sent.push_back (id); };
    }

    VRX_LFO& source (int n) { return *engine.lfos[n - 1]; }

    void assign (const juce::String& id, int sourceNumber, float amount = 25.0f)
    {
        processor.setPlain (id + "LFOnum", (float) sourceNumber);
        processor.setPlain (id + "LFOamount", amount);
    }

    // The tick driver's work for one tick: every source that is on advances, then the re-send.
    void tick (double beatsPerTick = 0.0, double position = 0.0, bool playing = false)
    {
        for (auto* lfo : engine.lfos)
            if (lfo != nullptr && lfo->isOn)
                engine.advanceLFOs (*lfo, beatsPerTick, position, playing);
        engine.refreshParametersLFO();
    }

    ParameterTestProcessor processor;
    LFOProcessor engine { &processor.apvts };
    std::vector<juce::String> sent;
};

struct ValueCase
{
    const char* id;
    float plain;
    float amount;
    double output;
    double expected;
    double tolerance;
};

class ModulatedValues : public ModulationEngine, public ::testing::WithParamInterface<ValueCase> {};
} // namespace

//==============================================================================
TEST_F (ModulationEngine, CreatesEightSourcesFromTheirParameters)
{
    ASSERT_EQ (engine.lfos.size(), 8);
    for (int n = 1; n <= 8; ++n)
    {
        auto* lfo = engine.getLfo (juce::String (n));
        ASSERT_NE (lfo, nullptr);
        EXPECT_EQ (lfo, engine.lfos[n - 1]);
        EXPECT_FALSE (lfo->isOn);
        EXPECT_DOUBLE_EQ (lfo->freqHz, 1.0);   // "freq_lfo-" n default
        EXPECT_EQ (lfo->sourceKind, 0);
    }
    EXPECT_EQ (engine.getLfo ("9"), nullptr);
    EXPECT_EQ (engine.getLfo ("01"), nullptr);
    EXPECT_EQ (engine.tickIncrement, 0.0);
    EXPECT_EQ (engine.activeTargets.size(), 0);
    EXPECT_EQ (engine.modulatableParameterIds.size(), 39);
}

TEST_P (ModulatedValues, FollowTheSourceOutput)
{
    const auto c = GetParam();
    processor.setPlain (c.id, c.plain);
    assign (c.id, 1, c.amount);
    source (1).isOn = true;
    source (1).outputValue = c.output;
    engine.checkParametersWithActiveLfo();

    EXPECT_NEAR (engine.getCurrentVal (c.id), c.expected, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P (ModulationEngine, ModulatedValues, ::testing::Values (
    // -72..36 dB, linear: base 72/108 = 0.6667, top 0.9167, m = 0.25 * 0.5 + 0.6667 = 0.7917 -> 13.5 dB.
    ValueCase { "InputGain", 0.0f, 25.0f, 0.5, 13.5, 1.0e-4 },
    ValueCase { "InputGain", 0.0f, 25.0f, 0.0, 0.0, 1.0e-4 },          // output 0: the plain value
    ValueCase { "InputGain", 0.0f, -100.0f, 1.0, -72.0, 1.0e-4 },      // top clipped to 0
    // 10..22000 Hz, skew 0.5: base = sqrt (990 / 21990) = 0.212180, top 0.462180,
    // 10 + 21990 * 0.462180^2 = 10 + 21990 * 0.213610 = 4707.3 Hz.
    ValueCase { "HighPassFreq", 1000.0f, 25.0f, 1.0, 4707.3, 0.1 },
    // Already at the maximum with amount 100: stays there for any output.
    ValueCase { "LowPassFreq", 22000.0f, 100.0f, 1.0, 22000.0, 0.01 },
    ValueCase { "LowPassFreq", 22000.0f, 100.0f, 0.37, 22000.0, 0.01 },
    // 0..2 linear, base 0.25, amount 50: m = 0.5 * 0.6 + 0.25 = 0.55 -> 1.1.
    ValueCase { "Feedback", 0.5f, 50.0f, 0.6, 1.1, 1.0e-5 },
    // A choice index 0..31: base 16/31 = 0.516129, top 0.766129, m = 0.641129 -> 19.875.
    ValueCase { "rate_lfo-2", 16.0f, 25.0f, 0.5, 19.875, 1.0e-4 }));

TEST_F (ModulationEngine, ValueIsPlainWhileNotActive)
{
    processor.setPlain ("InputGain", -12.0f);
    assign ("InputGain", 1);
    source (1).outputValue = 1.0;

    // Not rebuilt yet: not active.
    EXPECT_NEAR (engine.getCurrentVal ("InputGain"), -12.0, 1.0e-5);

    // Rebuilt while the source is off: still plain.
    engine.checkParametersWithActiveLfo();
    EXPECT_NEAR (engine.getCurrentVal ("InputGain"), -12.0, 1.0e-5);

    // A parameter that is not modulatable is read as it is; an unknown ID reads 0.
    processor.setPlain ("Triplet", 0.0f);
    EXPECT_EQ (engine.getCurrentVal ("Triplet"), 0.0);
    EXPECT_EQ (engine.getCurrentVal ("DelayChooser"), 1.0);
    EXPECT_EQ (engine.getCurrentVal ("NoSuchParameter"), 0.0);
}

//==============================================================================
TEST_F (ModulationEngine, RebuildLeavesOutTargetsWhoseSourceIsOffAndResendsThemOnce)
{
    assign ("InputGain", 1);
    assign ("Feedback", 2);
    assign ("Color", 1);
    source (1).isOn = true;

    engine.checkParametersWithActiveLfo();
    EXPECT_EQ (engine.activeTargets.getIds(), (std::vector<juce::String> { "InputGain", "Color" }));
    EXPECT_EQ (engine.assignedTargets.getIds(), (std::vector<juce::String> { "InputGain", "Feedback", "Color" }));
    EXPECT_TRUE (engine.assignedTargets.contains ("Feedback"));
    EXPECT_FALSE (engine.activeTargets.contains ("Feedback"));
    EXPECT_EQ (sent, (std::vector<juce::String> { "Feedback" }));   // its plain value, once

    sent.clear();
    tick();
    EXPECT_EQ (sent, (std::vector<juce::String> { "InputGain", "Color" }));

    // Source 1 switched off in the editor: both leave the active list and are re-sent once.
    source (1).isOn = false;
    sent.clear();
    engine.checkParametersWithActiveLfo();
    EXPECT_EQ (engine.activeTargets.size(), 0);
    EXPECT_EQ (sent, (std::vector<juce::String> { "InputGain", "Feedback", "Color" }));

    sent.clear();
    tick();
    EXPECT_TRUE (sent.empty());
}

TEST_F (ModulationEngine, ResentTargetReadsItsPlainValue)
{
    processor.setPlain ("InputGain", -6.0f);
    assign ("InputGain", 1, 100.0f);
    source (1).isOn = true;
    source (1).outputValue = 1.0;
    engine.checkParametersWithActiveLfo();
    ASSERT_NEAR (engine.getCurrentVal ("InputGain"), 36.0, 1.0e-4);

    // What the bridge reads while the engine re-sends a target whose source went off.
    std::vector<double> valuesSeen;
    engine.onParameterRefresh = [&] (const juce::String& id) { valuesSeen.push_back (engine.getCurrentVal (id)); };
    source (1).isOn = false;
    engine.checkParametersWithActiveLfo();
    ASSERT_EQ (valuesSeen.size(), 1u);
    EXPECT_NEAR (valuesSeen[0], -6.0, 1.0e-5);
}

TEST_F (ModulationEngine, FrequencyTargetMovesAnotherSourceAndNothingIsSent)
{
    assign ("freq_lfo-2", 1);
    processor.setPlain ("freq_lfo-1", 0.0f);   // the rebuild carries it into source 1
    source (1).isOn = true;
    source (1).sourceKind = 7;   // output = phase
    source (1).phase = 1.0;      // stays 1 at 0 Hz: output 1
    engine.checkParametersWithActiveLfo();

    sent.clear();
    tick();
    // 0..20 Hz, skew 0.4, plain 1 Hz: base = 0.05^0.4 = 0.301731, top = 0.551731,
    // 20 * 0.551731^2.5 = 20 * 0.226095 = 4.5219 Hz.
    EXPECT_NEAR (source (2).freqHz, 4.5219, 1.0e-3);
    EXPECT_TRUE (sent.empty());
}

TEST_F (ModulationEngine, RateTargetOnlyMovesASyncedSource)
{
    assign ("rate_lfo-3", 1);
    processor.setPlain ("freq_lfo-1", 0.0f);
    source (1).isOn = true;
    source (1).sourceKind = 7;
    source (1).phase = 0.5;      // output 0.5: index 19.875 -> "1/1", 4 beats
    engine.checkParametersWithActiveLfo();

    tick();
    EXPECT_DOUBLE_EQ (source (3).rateBeats, 1.0);   // free-running: unchanged

    source (3).isSynced = true;
    tick();
    EXPECT_DOUBLE_EQ (source (3).rateBeats, 4.0);
    EXPECT_TRUE (sent.empty());
}

TEST_F (ModulationEngine, RebuildCarriesFrequencyAndSyncedRateWithoutAssignment)
{
    processor.setPlain ("freq_lfo-5", 3.5f);
    processor.setPlain ("rate_lfo-4", 16.0f);
    processor.setPlain ("rate_lfo-6", 19.0f);
    source (4).isSynced = true;

    engine.checkParametersWithActiveLfo();
    EXPECT_NEAR (source (5).freqHz, 3.5, 1.0e-5);
    EXPECT_DOUBLE_EQ (source (4).rateBeats, 2.0);   // index 16, "1/2"
    EXPECT_DOUBLE_EQ (source (6).rateBeats, 1.0);   // free-running: keeps its cycle
    EXPECT_EQ (engine.assignedTargets.size(), 0);
}

//==============================================================================
struct ShapeCase
{
    int shape;
    int chaosMode;
    int expectedKind;   // -1: unchanged
};

class ReloadedShapes : public ModulationEngine, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P (ReloadedShapes, MapToKinds)
{
    const auto c = GetParam();
    processor.setPlain ("shape_lfo-5", (float) c.shape);
    processor.apvts.state.getChildWithName ("LFO_5").setProperty ("ChaosMode", c.chaosMode, nullptr);
    source (5).sourceKind = 6;
    source (5).tablesChanged = false;

    engine.refreshLFOProp();
    EXPECT_EQ (source (5).sourceKind, c.expectedKind < 0 ? 6 : c.expectedKind);
    EXPECT_EQ ((bool) source (5).tablesChanged, c.expectedKind >= 0);   // a fresh draw with every kind set
}

INSTANTIATE_TEST_SUITE_P (ModulationEngine, ReloadedShapes, ::testing::Values (
    ShapeCase { 0, 1, 0 },     // "Draw"
    ShapeCase { 2, 1, 1 },     // "Step"
    ShapeCase { 1, 1, 2 },     // "Chaos" + "Hold"
    ShapeCase { 1, 2, 4 },     // "Chaos" + "Linear"
    ShapeCase { 1, 3, 3 },     // "Chaos" + "Curve"
    ShapeCase { 1, 0, -1 },    // ChaosMode outside 1..3: kind stays, nothing drawn
    ShapeCase { 1, 4, -1 }));

TEST_F (ModulationEngine, ReloadResetsPhasesAndTakesTreeAndParameters)
{
    auto tree = processor.apvts.state.getChildWithName ("LFO_2");
    tree.setProperty ("WTexp", "EXP;64,0.85;192,0.85;320,0.15;448,0.15;", nullptr);   // power law: step mode 0 ...
    tree.setProperty ("StepsSeqMode", 2, nullptr);                                     // ... but the tree says "Step"
    tree.setProperty ("NumSteps", 16, nullptr);
    tree.setProperty ("Steps", "1;-1;", nullptr);
    processor.setPlain ("syncChoice_lfo-2", 1.0f);
    processor.setPlain ("isOn_lfo-2", 1.0f);
    processor.setPlain ("shape_lfo-5", 1.0f);
    processor.apvts.state.getChildWithName ("LFO_5").setProperty ("ChaosMode", 2, nullptr);

    for (auto* lfo : engine.lfos)
        lfo->phase = 0.3;

    engine.refreshLFOProp();

    for (auto* lfo : engine.lfos)
    {
        EXPECT_EQ (lfo->phase, 0.0);
        EXPECT_EQ (lfo->stepMode, lfo == &source (2) ? 1 : 0);   // "StepsSeqMode" - 1, whatever the law
    }
    EXPECT_TRUE (source (2).expMode);
    EXPECT_TRUE (source (2).isSynced);
    EXPECT_TRUE (source (2).isOn);
    EXPECT_FALSE (source (3).isOn);
    EXPECT_EQ (source (2).numSteps, 16);
    EXPECT_FLOAT_EQ (source (2).stepTable[0], 1.0f);
    EXPECT_FLOAT_EQ (source (2).stepTable[1], 0.0f);

    // "Chaos" with "Linear": kind 4 and a linear table ramping into the fresh first value.
    EXPECT_EQ (source (5).sourceKind, 4);
    EXPECT_FLOAT_EQ (source (5).linearTable[128], (float) source (5).randomHistory[0]);
    EXPECT_FLOAT_EQ (source (5).linearTable[0], (float) source (5).randomHistory[4]);

    // The drawn curve came from the tree: entry 64 of the default points under the power law.
    EXPECT_NEAR (source (2).drawnTable[64], 0.9330127f, 2.0e-5f);
}

// One source derived again from its tree, as after an edit: its curve, steps, count, step mode and the kind
// its shape and law name, while its phase, on switch and sync stay and no other source is touched.
TEST_F (ModulationEngine, ReloadOfOneSourceTakesItsTreeAndKeepsItsPlay)
{
    auto tree = processor.apvts.state.getChildWithName ("LFO_3");
    tree.setProperty ("WTpoints", "0,0;511,1;", nullptr);        // a straight ramp: entry i is i / 511
    tree.setProperty ("WTexp", "EXP;255.5,0.5;", nullptr);    // a handle on the middle: curvature 0
    tree.setProperty ("Steps", "0.5;-0.5;", nullptr);            // (v + 1) / 2: 0.75, 0.25
    tree.setProperty ("NumSteps", 2, nullptr);
    tree.setProperty ("StepsSeqMode", 2, nullptr);               // "Step": step mode 1
    tree.setProperty ("ChaosMode", 3, nullptr);                  // "Curve": kind 3
    processor.setPlain ("shape_lfo-3", 1.0f);
    engine.runPendingUpdates();
    source (3).sourceKind = 0;   // as before the shape arrived
    source (3).phase = 0.4;
    source (3).isOn = true;
    source (3).isSynced = true;
    source (4).stepMode = 1;     // not what its tree says: untouched by a reload of source 3
    const double drawBefore = source (3).randomHistory[0];

    engine.reloadSource (3);

    EXPECT_FLOAT_EQ (source (3).drawnTable[256], 256.0f / 511.0f);
    EXPECT_FLOAT_EQ (source (3).stepTable[0], 0.75f);
    EXPECT_FLOAT_EQ (source (3).stepTable[1], 0.25f);
    EXPECT_EQ (source (3).numSteps, 2);
    EXPECT_EQ (source (3).stepMode, 1);
    EXPECT_EQ (source (3).sourceKind, 3);
    EXPECT_NE (source (3).randomHistory[0], drawBefore) << "a new kind draws new values";
    EXPECT_EQ (source (3).phase, 0.4);
    EXPECT_TRUE (source (3).isOn);
    EXPECT_TRUE (source (3).isSynced);
    EXPECT_EQ (source (4).stepMode, 1);

    // Nothing new to take: the same kind keeps its random values, so the sound goes on as it was.
    const double drawn = source (3).randomHistory[0];
    engine.reloadSource (3);
    EXPECT_EQ (source (3).randomHistory[0], drawn);

    // All eight, as after undo or redo.
    engine.reloadSources();
    EXPECT_EQ (source (4).stepMode, 0);
    EXPECT_EQ (source (3).randomHistory[0], drawn);
}

// The power-law curvatures of the default curve are -0.1, 0.1, -0.1, 0.1 ((cy - y0) / (y1 - y0) - 0.5) x
// -0.5 with the handles at 0.85 and 0.15); handles moved to the segments' middles give 0. Kept curvatures
// (a point dragged under the power law) stay those of the last rebuild.
TEST_F (ModulationEngine, ReloadKeepsTheCurvaturesWhenAsked)
{
    auto tree = processor.apvts.state.getChildWithName ("LFO_1");
    tree.setProperty ("WTexp", "EXP;64,0.85;192,0.85;320,0.15;448,0.15;", nullptr);
    engine.reloadSource (1);
    ASSERT_EQ (source (1).curvatures.size(), 4);
    EXPECT_FLOAT_EQ (source (1).curvatures[0], -0.1f);
    EXPECT_FLOAT_EQ (source (1).curvatures[1], 0.1f);

    tree.setProperty ("WTexp", "EXP;64,0.75;192,0.75;320,0.25;448,0.25;", nullptr);
    engine.reloadSource (1, true);
    EXPECT_FLOAT_EQ (source (1).curvatures[0], -0.1f);
    engine.reloadSource (1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (source (1).curvatures[i], 0.0f) << i;
}

TEST_F (ModulationEngine, HostileSourceTreeReloadsSafely)
{
    const char* numbers[] = { "100", "-5", "0", "nan", "1e30", "-1e30", "99999999999999999999", "inf", "x" };
    for (const char* text : numbers)
    {
        SCOPED_TRACE (text);
        for (int n = 1; n <= 8; ++n)
        {
            auto tree = processor.apvts.state.getChildWithName ("LFO_" + juce::String (n));
            tree.setProperty ("NumSteps", text, nullptr);
            tree.setProperty ("StepsSeqMode", text, nullptr);
            tree.setProperty ("ChaosMode", text, nullptr);
            tree.setProperty ("WTpoints", juce::String ("0,0;") + text + ",1;" + text + "," + text + ";", nullptr);
            tree.setProperty ("WTexp", juce::String ("POL;") + text + "," + text + ";", nullptr);
            tree.setProperty ("Steps", juce::String (text) + ";" + text + ";", nullptr);
            processor.setPlain ("shape_lfo-" + juce::String (n), (float) (n % 3));
            processor.setPlain ("isOn_lfo-" + juce::String (n), 1.0f);
        }

        engine.refreshLFOProp();
        for (int t = 0; t < 400; ++t)
            tick (0.01, -3.0 + t * 0.05, (t & 1) != 0);

        for (auto* lfo : engine.lfos)
        {
            ASSERT_GE (lfo->curStep, 0);
            ASSERT_LT (lfo->curStep, lfo->getEffectiveStepCount());
            ASSERT_TRUE (lfo->outputValue >= 0.0 && lfo->outputValue <= 1.0);
        }
    }
    // Removed properties read as empty text or 0.
    processor.apvts.state.getChildWithName ("LFO_1").removeAllProperties (nullptr);
    engine.refreshLFOProp();
    EXPECT_EQ (source (1).numSteps, 0);
    EXPECT_EQ (source (1).drawnPoints.size(), 0);
}

//==============================================================================
TEST_F (ModulationEngine, TickPathAllocatesNothing)
{
    // Every modulatable ID assigned, all sources on with every kind, free and synced, fast enough
    // to wrap (and redraw) several times while measured.
    const auto ids = ParameterTable::modulatableParameterIds();
    for (int i = 0; i < ids.size(); ++i)
        assign (ids[i], 1 + i % 8, i % 2 == 0 ? 60.0f : -40.0f);
    for (int n = 1; n <= 8; ++n)
    {
        source (n).isOn = true;
        source (n).sourceKind = (n - 1) % 5;
        source (n).isSynced = n > 4;
        source (n).rateBeats = 0.25;
        processor.setPlain ("freq_lfo-" + juce::String (n), 15.0f);
        source (n).setStepTableFromString ("1;-1;0.5;0;", 4.0f, n % 2);
    }
    engine.checkParametersWithActiveLfo();
    ASSERT_EQ (engine.activeTargets.size(), 39);

    // The bridge converts each re-sent ID through getCurrentVal; so does this stand-in.
    double sum = 0.0;
    int resent = 0;
    engine.onParameterRefresh = [&] (const juce::String& id) { sum += engine.getCurrentVal (id); ++resent; };
    tick (1.0 / 150.0, 0.0, false);

    AllocationCounter::Scope scope;
    for (int t = 0; t < 3000; ++t)
    {
        tick (1.0 / 150.0, t * 0.01, (t / 500) % 2 == 0);
        for (const auto& id : ids)
            sum += engine.getCurrentVal (id);
    }
    const auto allocations = scope.stop();

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (resent, 23 * 3001);   // the 23 effect targets each tick; rate targets stay inside
    EXPECT_TRUE (std::isfinite (sum));
}

//==============================================================================
// A rebuild loop on one thread, ticks on another and conversions on a third, for a bounded time.
// Under the thread sanitizer this must report no race; everywhere, every value stays in its range.
TEST_F (ModulationEngine, ConcurrencyRebuildTicksAndConversions)
{
    const auto ids = ParameterTable::modulatableParameterIds();
    for (int n = 1; n <= 8; ++n)
    {
        source (n).isOn = true;
        source (n).sourceKind = (n - 1) % 5;
        source (n).isSynced = n % 2 == 0;
        source (n).freqHz = 17.0;
        source (n).rateBeats = 0.125;
    }

    struct Range { float lo, hi; };
    std::vector<Range> ranges;
    for (const auto& id : ids)
    {
        const auto& r = processor.apvts.getParameter (id)->getNormalisableRange();
        ranges.push_back ({ r.start, r.end });
    }

    std::atomic<bool> stop { false };
    std::atomic<int> outOfRange { 0 }, ticks { 0 }, conversions { 0 }, rebuilds { 0 };
    std::atomic<double> sink { 0.0 };

    engine.onParameterRefresh = [&] (const juce::String& id) { sink.store (engine.getCurrentVal (id), std::memory_order_relaxed); };

    std::thread audio ([&] {
        int t = 0;
        while (! stop.load())
        {
            tick (1.0 / 150.0, t * 0.02, (t / 100) % 2 == 0);
            ++t;
            ticks.fetch_add (1);
        }
    });

    std::thread automation ([&] {
        while (! stop.load())
        {
            for (int i = 0; i < ids.size(); ++i)
            {
                const double v = engine.getCurrentVal (ids[i]);
                if (! (v >= ranges[(size_t) i].lo - 1.0e-3 && v <= ranges[(size_t) i].hi + 1.0e-3))
                    outOfRange.fetch_add (1);
            }
            const auto listed = engine.activeTargets.getIds();
            if (listed.size() > (size_t) ids.size())
                outOfRange.fetch_add (1);
            conversions.fetch_add (1);
        }
    });

    // The message thread's side: assignments, switches, reloads and editor redraws.
    juce::Random random (7);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (400);
    while (std::chrono::steady_clock::now() < deadline || rebuilds.load() < 20)
    {
        const auto& id = ids[random.nextInt (ids.size())];
        processor.setPlain (id + "LFOnum", (float) (1 + random.nextInt (9)));
        processor.setPlain (id + "LFOamount", random.nextFloat() * 200.0f - 100.0f);
        auto& lfo = source (1 + random.nextInt (8));
        lfo.isOn = random.nextBool();
        lfo.setStepTableFromString ("1;-0.5;0.25;", (float) (1 + random.nextInt (64)), random.nextInt (2));
        lfo.setCustomTableFromString ("0,0;200,1;511,0.2;", random.nextBool() ? "POL;100,0.9;300,0.1;" : "EXP;100,0.9;300,0.1;", true);
        lfo.generateRandomNumbers();
        engine.checkParametersWithActiveLfo();
        if (rebuilds.load() % 10 == 0)
            engine.refreshLFOProp();
        rebuilds.fetch_add (1);
    }

    stop = true;
    audio.join();
    automation.join();

    EXPECT_EQ (outOfRange.load(), 0);
    EXPECT_GT (ticks.load(), 0);
    EXPECT_GT (conversions.load(), 0);
}

//==============================================================================
TEST_F (ModulationEngine, FreshSourcesHoldTheTablesOfTheirDefaultTrees)
{
    // The default curve passes through its points: 0.5 at 0, 1 at 128, 0.5 at 256, 0 at 384. The 64 default
    // steps are 0, which the step table holds as 0.5; eight steps in "Cycle" mode.
    for (int n = 1; n <= 8; ++n)
    {
        SCOPED_TRACE (n);
        EXPECT_FLOAT_EQ (source (n).drawnTable[0], 0.5f);
        EXPECT_FLOAT_EQ (source (n).drawnTable[128], 1.0f);
        EXPECT_FLOAT_EQ (source (n).drawnTable[256], 0.5f);
        EXPECT_FLOAT_EQ (source (n).drawnTable[384], 0.0f);
        EXPECT_FALSE (source (n).expMode);
        EXPECT_EQ (source (n).drawnPoints.size(), 5);
        for (int i = 0; i < VRX_LFO::maxSteps; ++i)
            ASSERT_FLOAT_EQ (source (n).stepTable[i], 0.5f) << i;
        EXPECT_EQ (source (n).numSteps, 8);
        EXPECT_EQ (source (n).stepMode, 0);
        EXPECT_EQ (source (n).sourceKind, 0);
        EXPECT_EQ (source (n).phase, 0.0);
    }

    // Switched on without any reload, a source already moves: at 1 Hz the 75th tick reaches a quarter
    // of the cycle, the curve's top.
    source (1).isOn = true;
    for (int t = 0; t < 75; ++t)
        tick();
    EXPECT_NEAR (source (1).outputValue, 1.0, 1.0e-3);
}

//==============================================================================
// A change made through the host's parameter interface, and what the source holds right afterwards,
// before the message thread has run.
struct HostChangeCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> changes;   // applied in order to source 3's parameters
    bool isOn;
    bool isSynced;
    double freqHz;
    double rateBeats;
    int kind;
    double phase;
};

void PrintTo (const HostChangeCase& c, std::ostream* os) { *os << c.name; }

class HostChangedSource : public ModulationEngine, public ::testing::WithParamInterface<HostChangeCase> {};

TEST_P (HostChangedSource, ReachesTheSourceAtOnce)
{
    const auto& c = GetParam();
    source (3).phase = 0.4;
    source (3).sourceKind = 3;

    for (const auto& [id, value] : c.changes)
    {
        const auto fullId = juce::String (id) + "3";
        if (std::isnan (value)) // a host's hostile value: no plain-value range check applies
            processor.apvts.getParameter (fullId)->setValueNotifyingHost (value);
        else
            processor.setPlain (fullId, value);
    }

    EXPECT_EQ ((bool) source (3).isOn, c.isOn);
    EXPECT_EQ ((bool) source (3).isSynced, c.isSynced);
    EXPECT_NEAR (source (3).freqHz, c.freqHz, 1.0e-5);
    EXPECT_DOUBLE_EQ (source (3).rateBeats, c.rateBeats);
    EXPECT_EQ (source (3).sourceKind, c.kind);
    EXPECT_DOUBLE_EQ (source (3).phase, c.phase);

    // Nothing else moved.
    EXPECT_FALSE (source (2).isOn);
    EXPECT_NEAR (source (4).freqHz, 1.0, 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (ModulationEngine, HostChangedSource, ::testing::Values (
    // Switching on starts the cycle from its beginning.
    HostChangeCase { "On", { { "isOn_lfo-", 1.0f } }, true, false, 1.0, 1.0, 3, 0.0 },
    HostChangeCase { "Frequency", { { "freq_lfo-", 7.5f } }, false, false, 7.5, 1.0, 3, 0.4 },
    HostChangeCase { "FrequencyNotANumber", { { "freq_lfo-", std::numeric_limits<float>::quiet_NaN() } }, false, false, 0.0, 1.0, 3, 0.4 },
    // "Sync" takes its cycle from the rate choice: index 10 is "1/8", half a beat.
    HostChangeCase { "Sync", { { "rate_lfo-", 10.0f }, { "syncChoice_lfo-", 1.0f } }, false, true, 1.0, 0.5, 3, 0.4 },
    // A synced source follows the rate at once: index 19 is "1/1", four beats.
    HostChangeCase { "SyncedRate", { { "syncChoice_lfo-", 1.0f }, { "rate_lfo-", 19.0f } }, false, true, 1.0, 4.0, 3, 0.4 },
    // A free source keeps its cycle length; switching to "Sync" later takes the stored choice.
    HostChangeCase { "FreeRate", { { "rate_lfo-", 19.0f } }, false, false, 1.0, 1.0, 3, 0.4 },
    HostChangeCase { "FreeRateThenSync", { { "rate_lfo-", 19.0f }, { "syncChoice_lfo-", 1.0f } }, false, true, 1.0, 4.0, 3, 0.4 },
    HostChangeCase { "BackToFree", { { "syncChoice_lfo-", 1.0f }, { "syncChoice_lfo-", 0.0f } }, false, false, 1.0, 2.0, 3, 0.4 },
    // "Step" and "Draw" name their kinds directly.
    HostChangeCase { "ShapeStep", { { "shape_lfo-", 2.0f } }, false, false, 1.0, 1.0, 1, 0.4 },
    HostChangeCase { "ShapeDraw", { { "shape_lfo-", 2.0f }, { "shape_lfo-", 0.0f } }, false, false, 1.0, 1.0, 0, 0.4 },
    // "Chaos" needs the source tree's "ChaosMode": left to the message thread.
    HostChangeCase { "ShapeChaos", { { "shape_lfo-", 1.0f } }, false, false, 1.0, 1.0, 3, 0.4 }),
    [] (const auto& tp) { return std::string (tp.param.name); });

struct ChaosCase
{
    int chaosMode;
    int expectedKind;   // -1: unchanged
};

void PrintTo (const ChaosCase& c, std::ostream* os) { *os << "ChaosMode " << c.chaosMode; }

class HostChosenChaos : public ModulationEngine, public ::testing::WithParamInterface<ChaosCase> {};

TEST_P (HostChosenChaos, TakesTheTreesRandomKindOnTheMessageThread)
{
    const auto c = GetParam();
    processor.apvts.state.getChildWithName ("LFO_6").setProperty ("ChaosMode", c.chaosMode, nullptr);
    source (6).sourceKind = 0;
    source (6).tablesChanged = false;

    processor.setPlain ("shape_lfo-6", 1.0f);
    EXPECT_EQ (source (6).sourceKind, 0);

    EXPECT_TRUE (engine.runPendingUpdates());
    EXPECT_EQ (source (6).sourceKind, c.expectedKind < 0 ? 0 : c.expectedKind);
    EXPECT_EQ ((bool) source (6).tablesChanged, c.expectedKind >= 0);   // a fresh draw for the new kind
    EXPECT_FALSE (engine.runPendingUpdates());                          // served once
}

INSTANTIATE_TEST_SUITE_P (ModulationEngine, HostChosenChaos, ::testing::Values (
    ChaosCase { 1, 2 },     // "Hold"
    ChaosCase { 2, 4 },     // "Linear"
    ChaosCase { 3, 3 },     // "Curve"
    ChaosCase { 0, -1 },    // outside 1..3: the kind stays, nothing drawn
    ChaosCase { 7, -1 }));

TEST_F (ModulationEngine, HostAssignmentsAndSwitchesRebuildTheListsOnTheMessageThread)
{
    processor.setPlain ("DryWetLFOnum", 1.0f);
    processor.setPlain ("isOn_lfo-1", 1.0f);
    EXPECT_FALSE (engine.activeTargets.contains ("DryWet"));   // not rebuilt where the host called

    EXPECT_TRUE (engine.runPendingUpdates());
    EXPECT_TRUE (engine.activeTargets.contains ("DryWet"));
    EXPECT_TRUE (engine.assignedTargets.contains ("DryWet"));
    EXPECT_FALSE (engine.runPendingUpdates());

    // The source switched off by the host: the target leaves the list and its plain value is re-sent once.
    sent.clear();
    processor.setPlain ("isOn_lfo-1", 0.0f);
    EXPECT_TRUE (engine.runPendingUpdates());
    EXPECT_FALSE (engine.activeTargets.contains ("DryWet"));
    EXPECT_EQ (sent, (std::vector<juce::String> { "DryWet" }));

    // Removing the assignment.
    processor.setPlain ("DryWetLFOnum", 9.0f);
    EXPECT_TRUE (engine.runPendingUpdates());
    EXPECT_FALSE (engine.assignedTargets.contains ("DryWet"));

    // An amount needs no rebuild: the next tick reads it.
    processor.setPlain ("DryWetLFOamount", -50.0f);
    EXPECT_FALSE (engine.runPendingUpdates());
}

TEST_F (ModulationEngine, HostChangesOfSourcesAllocateNothing)
{
    struct Change
    {
        juce::RangedAudioParameter* parameter;
        float a, b;   // normalised values, alternated
    };
    std::vector<Change> changes;
    for (int n = 1; n <= 8; ++n)
        for (const char* base : { "isOn_lfo-", "syncChoice_lfo-", "freq_lfo-", "shape_lfo-", "rate_lfo-" })
            changes.push_back ({ processor.apvts.getParameter (base + juce::String (n)), 0.0f, 1.0f });
    for (const auto& id : ParameterTable::modulatableParameterIds())
    {
        changes.push_back ({ processor.apvts.getParameter (id + "LFOnum"), 0.0f, 1.0f });
        changes.push_back ({ processor.apvts.getParameter (id + "LFOamount"), 0.25f, 0.75f });
    }
    for (const auto& c : changes)
        ASSERT_NE (c.parameter, nullptr);

    AllocationCounter::Scope scope;
    for (int round = 0; round < 4; ++round)
        for (const auto& c : changes)
            c.parameter->setValueNotifyingHost (round % 2 == 0 ? c.a : c.b);
    EXPECT_EQ (scope.stop(), 0u);

    // The last round switched every source on and chose "Step".
    EXPECT_TRUE (source (8).isOn);
    EXPECT_EQ (source (8).sourceKind, 1);
}

TEST_F (ModulationEngine, ListenersLeaveWithTheEngine)
{
    {
        LFOProcessor second (&processor.apvts);
        processor.setPlain ("freq_lfo-2", 4.0f);
        EXPECT_NEAR (second.getLfo ("2")->freqHz, 4.0, 1.0e-6);
    }
    // The second engine is gone; changes reach only the first one.
    processor.setPlain ("freq_lfo-2", 6.0f);
    EXPECT_NEAR (source (2).freqHz, 6.0, 1.0e-6);
}

//==============================================================================
// A host restoring its project on its own thread while the user loads presets on the message thread and
// the audio thread ticks: the reloads take turns, and each one reads a whole tree.
TEST_F (ModulationEngine, ConcurrencyReloadsFromTheHostAndTheMessageThread)
{
    const auto makeState = [this] (const char* points, int numSteps, int chaosMode)
    {
        auto state = processor.apvts.copyState();
        for (int n = 1; n <= 8; ++n)
        {
            auto tree = state.getChildWithName ("LFO_" + juce::String (n));
            tree.setProperty ("WTpoints", points, nullptr);
            tree.setProperty ("NumSteps", numSteps, nullptr);
            tree.setProperty ("ChaosMode", chaosMode, nullptr);
        }
        return state;
    };
    engine.onParameterRefresh = nullptr;
    const auto hostState = makeState ("0,0;100,1;200,0;300,1;400,0;511,1;", 12, 2);
    const auto presetState = makeState ("0,1;511,0;", 5, 3);

    for (int n = 1; n <= 8; ++n)
        processor.setPlain ("isOn_lfo-" + juce::String (n), 1.0f);

    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 };
    std::thread audio ([&] {
        int t = 0;
        while (! stop.load())
        {
            tick (1.0 / 150.0, t++ * 0.02, true);
            for (auto* lfo : engine.lfos)
                if (! (lfo->outputValue >= 0.0 && lfo->outputValue <= 1.0))
                    bad.fetch_add (1);
        }
    });

    // The host also automates the sources and their assignments on its thread.
    std::thread host ([&] {
        for (int round = 0; round < 60; ++round)
        {
            processor.apvts.replaceState (hostState.createCopy());
            engine.refreshLFOProp();
            engine.checkParametersWithActiveLfo();
            const auto n = juce::String (1 + round % 8);
            processor.setPlain ("freq_lfo-" + n, (float) (round % 20));
            processor.setPlain ("syncChoice_lfo-" + n, (float) (round % 2));
            processor.setPlain ("rate_lfo-" + n, (float) (round % 32));
            processor.setPlain ("isOn_lfo-" + n, 1.0f);
            processor.setPlain ("DryWetLFOnum", (float) (1 + round % 9));
        }
    });

    for (int round = 0; round < 60; ++round)
    {
        processor.apvts.replaceState (presetState.createCopy());
        engine.refreshLFOProp();
        engine.checkParametersWithActiveLfo();
        processor.setPlain ("shape_lfo-" + juce::String (1 + round % 8), (float) (round % 3));
        engine.runPendingUpdates();
    }
    host.join();
    stop = true;
    audio.join();

    // The last reload reads the last tree, whichever thread replaced it.
    engine.refreshLFOProp();
    const int points = processor.apvts.state.getChildWithName ("LFO_1")["NumSteps"] == juce::var (12) ? 6 : 2;
    for (auto* lfo : engine.lfos)
    {
        EXPECT_EQ (lfo->drawnPoints.size(), points);
        EXPECT_EQ (lfo->curvatures.size(), points - 1);
    }
    EXPECT_EQ (bad.load(), 0);
}
