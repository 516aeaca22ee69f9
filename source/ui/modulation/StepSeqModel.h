#pragma once

#include <array>
#include <optional>

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

class VRX_LFO;

// The step-sequence editor's data and editing rules, apart from any component.
//
// 64 step values -1..1 are always kept and written; the first numBars (2..64) are in use. Every edit
// changes a StepState only; the caller writes stepsText to the tree and has the engine derive the source
// from it (LFOProcessor::reloadSource), per drag event or once per gesture.
namespace StepSeqModel
{
constexpr int maxSteps = 64;
constexpr int minBars = 2;
constexpr float slideAmount = 0.05f;

using Steps = std::array<float, maxSteps>;

struct StepState
{
    Steps steps {};
    int numBars = 8;         // steps in use, 2..64
    int stepMode = 0;        // 0 "Cycle", 1 "Step" ("StepsSeqMode" minus 1)
    int lastDragIndex = -1;  // step written by the previous drag event of this gesture, -1 none
};

//==============================================================================
// A step count from anything (box value, tree text): truncated, then held to 2..64 (NaN gives 2).
int clampStepCount (double n);

// "NumSteps" as read from the tree: missing reads as 8, anything else is held to 2..64.
int readStepCount (const juce::var& value);

// "StepsSeqMode" id (1 "Cycle", 2 "Step") to the source's step mode 0 / 1; -1 for any other id.
int modeForId (int id);

// The step a pointer at x writes in a view `width` wide: the largest k in 1..numBars-1 with
// x > k * barWidth, else 0. At width 640 with 8 steps, x 80 is step 0 and x 80.5 step 1.
int stepIndexAt (float x, float width, int numBars);

// The value a pointer at y writes in a view `height` high: 1 at the top, 0 at the centre, -1 at the
// bottom, clamped.
float stepValueAt (float y, float height);

//==============================================================================
// Mouse-down: a new gesture; no step changes.
void beginGesture (StepState& s);

// Mouse-drag: writes the step under the pointer and fills the steps skipped since the previous drag
// event on the straight line between the two values. Returns the step written.
int dragTo (StepState& s, float x, float y, float width, float height);

void randomise (StepState& s, juce::Random& random);   // all 64 steps, -1 <= v < 1
void scramble (StepState& s, juce::Random& random);    // swaps among the steps in use only
void resetSteps (StepState& s);                        // all 64 steps to 0
void slideUp (StepState& s);                           // steps in use + 0.05, clamped
void slideDown (StepState& s);                         // steps in use - 0.05, clamped
void slideLeft (StepState& s);   // rotates the steps in use toward higher indices (last becomes first)
void slideRight (StepState& s);  // rotates the steps in use toward lower indices (first becomes last)

//==============================================================================
// The "Steps" text: 64 values through SourceTree::formatNumber, each followed by ";".
juce::String stepsText (const Steps& steps);

// Parses a "Steps" text with the source's parser (which also takes the state's count and mode) and
// takes back its 64 values as -1..1.
void loadFromSource (StepState& s, VRX_LFO& source, const juce::String& text);

//==============================================================================
// Painting geometry.

// Bar i for value v: grows up from the centre for v >= 0, down for v < 0; width barWidth - 2.
juce::Rectangle<float> barBounds (int index, float value, float width, float height, int numBars);

// The dashes of the centre line: barWidth - 2 drawn, barWidth + 2 gap, so they lie under every second bar.
std::array<float, 2> centreLineDashes (float width, int numBars);

// The column over the source's current step, or nothing when that step is not in use.
std::optional<juce::Rectangle<float>> currentStepBounds (int curStep, float width, float height, int numBars);
} // namespace StepSeqModel
