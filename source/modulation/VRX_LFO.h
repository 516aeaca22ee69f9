#pragma once

#include <array>
#include <atomic>
#include <string>

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "modulation/RelaxedAtomic.h"

// Cycle length in quarter-note beats of each choice of "rate_lfo-" n, indexed by the choice
// ("1/128" = 0 ... "32/1" = 31). "1/1D" (index 20) is 5.333333 beats.
inline constexpr double relativeTempoRescale[32] = {
    0.03125, 0.0625, 0.083333, 0.09375, 0.125, 0.166667, 0.1875, 0.25,
    0.333333, 0.375, 0.5, 0.666667, 0.75, 1.0, 1.333333, 1.5,
    2.0, 2.666667, 3.0, 4.0, 5.333333, 8.0, 12.0, 16.0,
    20.0, 24.0, 28.0, 32.0, 48.0, 64.0, 96.0, 128.0
};

// Source kind for "ChaosMode" 1 ("Hold"), 2 ("Linear") and 3 ("Curve"): index = ChaosMode - 1.
inline constexpr int chaosModeKinds[3] = { 2, 4, 3 };

// The rate-table entry for a choice index, with the index limited to 0..31 (a NaN reads as 0).
double rateBeatsForChoice (double choiceIndex) noexcept;

//==============================================================================
// One modulation source: produces a value 0..1 at every 300 Hz tick from one of five tables.
//
// Kinds (sourceKind): 0 drawnTable, 1 stepTable, 2 holdTable, 3 curveTable, 4 linearTable;
// any other kind outputs the phase itself.
//
// Threads: the tick (advance) runs on the audio thread; the editors write the fields and reload the
// tables on the message thread at the same time. Every field and table entry the tick touches is a
// RelaxedAtomic, so these hand-overs are free of data races (a tick may see a table half rewritten,
// one entry at a time, never a torn value). generateRandomNumbers() may be called from any
// non-audio thread; a redraw the tick itself wants is skipped for that cycle when another thread is
// redrawing at that moment (the tick never waits, and the other thread's redraw is just as fresh).
// drawnPoints, curvePoints and curvatures are only touched by setCustomTableFromString and the
// drawn-curve editor, never by the tick: keep them on one thread (the message thread).
class VRX_LFO
{
public:
    static constexpr int tableSize = 512;
    static constexpr int maxSteps = 64;

    // Values at creation: numSteps 0, phase 0, outputValue 0.5, not synced, rateBeats 1, stepMode 0,
    // random tables 0.5, drawn and step tables 0, random generator seeded randomly, two random draws.
    VRX_LFO (std::string name, bool initiallyOn, double initialFreqHz, int initialKind);
    ~VRX_LFO() = default;

    VRX_LFO (const VRX_LFO&) = delete;
    VRX_LFO& operator= (const VRX_LFO&) = delete;

    //==============================================================================
    // Draws four new random values and redraws the random table of the current kind; sets
    // tablesChanged. Not for the audio thread (it may wait, briefly, for a tick's redraw to finish).
    void generateRandomNumbers();

    // Loads the drawn curve from the "WTpoints" and "WTexp" texts and renders drawnTable.
    // recompute false keeps the curvatures of the last rebuild. The step mode is the step sequence's own
    // ("StepsSeqMode"): loading a curve leaves it alone. Outside input is tolerated: a non-finite number reads as 0, x is clipped to
    // the table, y and handle y to 0..1; a malformed text (SourceTree::isWellFormedText) gives the
    // default curve. Entries no segment reaches hold the last point's y (all 0 with fewer than two
    // points). A quadratic handle on a segment's end leaves that segment straight.
    void setCustomTableFromString (const juce::String& points, const juce::String& curve, bool recompute);

    // Loads stepTable from the "Steps" text ("v;" up to 64 times, values -1..1; a non-finite value
    // reads as 0, values are limited to -1..1; a malformed text gives all 0), numSteps = count
    // truncated, stepMode = mode.
    void setStepTableFromString (const juce::String& steps, float numberOfSteps, int mode);

    // The same from the step editor's 64 values -1..1.
    void setStepTable (const std::array<float, 64>& steps, float numberOfSteps, int mode);

    // One 300 Hz tick: advance the phase (free or synced) and update outputValue. Audio thread only;
    // allocates nothing, takes no lock. LFOProcessor::advanceLFOs calls this.
    void advance (double beatsPerTick, double position, bool playing) noexcept;

    // The number of steps the output cycles through: numSteps limited to 1..64.
    int getEffectiveStepCount() const noexcept;

    //==============================================================================
    // Fields, in the order the editors know them.
    RelaxedAtomic<bool> expMode { false };      // drawn curve law: true power law, false quadratic
    RelaxedAtomic<float> curveTable[tableSize]; // kind 3, smooth random curve
    RelaxedAtomic<float> holdTable[tableSize];  // kind 2, held random steps
    RelaxedAtomic<float> linearTable[tableSize];// kind 4, linear random ramps
    RelaxedAtomic<float> drawnTable[tableSize]; // kind 0, drawn wavetable
    RelaxedAtomic<float> stepTable[maxSteps];   // kind 1, steps mapped from -1..1 to 0..1
    RelaxedAtomic<int> numSteps { 0 };          // 0 = never loaded; otherwise kept within 1..64
    RelaxedAtomic<double> phase { 0.0 };        // position in the cycle, 0..1
    RelaxedAtomic<double> outputValue { 0.5 };  // current value, 0..1
    RelaxedAtomic<double> freqHz { 0.0 };       // free-running rate, Hz
    RelaxedAtomic<int> sourceKind { 0 };
    RelaxedAtomic<bool> isOn { false };
    RelaxedAtomic<bool> isSynced { false };
    RelaxedAtomic<double> syncedPhase { 0.0 };
    RelaxedAtomic<double> rateBeats { 1.0 };    // synced cycle length in quarter notes
    RelaxedAtomic<int> stepMode { 0 };          // 0 "Cycle", 1 "Step"
    RelaxedAtomic<int> curStep { 0 };
    RelaxedAtomic<double> prevStepPhase { 0.0 };
    RelaxedAtomic<double> lastSyncedPhase { 0.0 };
    RelaxedAtomic<double> ppqModRate { 0.0 };
    juce::Random random;                        // only touched inside a redraw (see generateRandomNumbers)
    RelaxedAtomic<double> randomHistory[5];     // 0..3 the last four draws, 4 the one before them
    const std::string sourceName;               // "1" to "8"
    RelaxedAtomic<bool> tablesChanged { false };
    RelaxedAtomic<float> beatCounter { 0.0f };
    juce::Array<float> curvatures;
    juce::Array<juce::Point<float>> drawnPoints;
    juce::Array<juce::Point<float>> curvePoints;

private:
    void redrawRandomTables() noexcept;
    void writeOutput() noexcept;
    void redrawFromTick() noexcept;

    // Held by whichever thread is redrawing the random tables (and using `random`).
    std::atomic<bool> redrawBusy { false };
};
