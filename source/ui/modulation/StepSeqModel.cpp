/*
 * Implements the step-sequence editor's editing rules on a plain StepState, with no component
 * involved. Pointer positions become a step index and a value. Drags write that step and fill the
 * steps skipped in between. The button actions randomise, scramble, reset, shift or rotate the
 * array. stepsText turns all 64 values into text, and loadFromSource reads them back through the
 * source's parser. Hit-testing and painting both size bars with clampStepCount, so a click lands
 * on the bar that is drawn there.
 */
#include "ui/modulation/StepSeqModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "modulation/SourceTree.h"
#include "modulation/VRX_LFO.h"
#include "ui/modulation/EditorMath.h"

namespace
{
float clampStep (float v)
{
    return (float) EditorMath::clampFinite (v, -1.0, 1.0);
}

int barsInUse (const StepSeqModel::StepState& s)
{
    return StepSeqModel::clampStepCount (s.numBars);
}

void shiftInUse (StepSeqModel::StepState& s, float amount)
{
    // Only the first numBars steps move; the steps beyond keep their values.
    for (int i = 0; i < barsInUse (s); ++i)
        s.steps[(size_t) i] = clampStep (s.steps[(size_t) i] + amount);
}
} // namespace

int StepSeqModel::clampStepCount (double n)
{
    // Truncates before clamping: 8.9 gives 8, 1.5 gives 1 and then 2, and 100 gives 64.
    return (int) EditorMath::clampFinite (std::trunc (n), (double) minBars, (double) maxSteps);
}

int StepSeqModel::readStepCount (const juce::var& value)
{
    return clampStepCount (EditorMath::readInt (value, 8));
}

int StepSeqModel::modeForId (int id)
{
    return id == 1 ? 0 : (id == 2 ? 1 : -1);
}

int StepSeqModel::stepIndexAt (float x, float width, int numBars)
{
    const int bars = clampStepCount (numBars);
    const float barWidth = width / (float) bars;

    if (! (barWidth > 0.0f))
        return 0;

    // Scans from the top with a strict >, so a point exactly on a boundary belongs to the lower
    // step. Any x past the last boundary gives bars - 1, and any negative x gives 0, so the index
    // is always a valid array slot.
    for (int k = bars - 1; k >= 1; --k)
        if (x > (float) k * barWidth)
            return k;
    return 0;
}

float StepSeqModel::stepValueAt (float y, float height)
{
    const float h = height * 0.5f;
    if (! (h > 0.0f))
        return 0.0f;
    // The centre writes 0, never -0 (which the tree would store as "-0").
    const float v = clampStep (-(y - h) / h);
    return v == 0.0f ? 0.0f : v;
}

//==============================================================================
void StepSeqModel::beginGesture (StepState& s)
{
    s.lastDragIndex = -1;
}

int StepSeqModel::dragTo (StepState& s, float x, float y, float width, float height)
{
    const int index = stepIndexAt (x, width, s.numBars);
    const float v = stepValueAt (y, height);
    s.steps[(size_t) index] = v;

    const int last = s.lastDragIndex;
    // Fills only when the previous event of this gesture wrote a step and at least one step lies
    // between the two. From last 2 at 0.0 to index 5 at 0.6, d is 3, so step 3 gets 0.2 and step 4
    // gets 0.4.
    if (juce::isPositiveAndBelow (last, maxSteps) && std::abs (index - last) >= 2)
    {
        const int d = std::abs (index - last);
        const int direction = index > last ? 1 : -1;
        const float a = s.steps[(size_t) last];

        for (int k = 1; k < d; ++k)
            s.steps[(size_t) (last + direction * k)] = a + (float) k * (v - a) / (float) d;
    }

    s.lastDragIndex = index;
    return index;
}

void StepSeqModel::randomise (StepState& s, juce::Random& random)
{
    for (auto& v : s.steps)
        v = random.nextFloat() * 2.0f - 1.0f;
}

void StepSeqModel::scramble (StepState& s, juce::Random& random)
{
    const int n = barsInUse (s);
    for (int k = 0; k < n; ++k)
    {
        // n random swaps within the steps in use; a swap with i == j changes nothing.
        const int i = random.nextInt (n);
        const int j = random.nextInt (n);
        std::swap (s.steps[(size_t) i], s.steps[(size_t) j]);
    }
}

void StepSeqModel::resetSteps (StepState& s)
{
    s.steps.fill (0.0f);
}

void StepSeqModel::slideUp (StepState& s)
{
    shiftInUse (s, slideAmount);
}

void StepSeqModel::slideDown (StepState& s)
{
    shiftInUse (s, -slideAmount);
}

void StepSeqModel::slideLeft (StepState& s)
{
    const auto first = s.steps.begin();
    // Puts the last step in use first: eight steps a..h become h, a..g.
    std::rotate (first, first + barsInUse (s) - 1, first + barsInUse (s));
}

void StepSeqModel::slideRight (StepState& s)
{
    const auto first = s.steps.begin();
    std::rotate (first, first + 1, first + barsInUse (s));
}

//==============================================================================
juce::String StepSeqModel::stepsText (const Steps& steps)
{
    juce::String text;
    for (const float v : steps)
        text << SourceTree::formatNumber (v) << ";";
    return text;
}

void StepSeqModel::loadFromSource (StepState& s, VRX_LFO& source, const juce::String& text)
{
    // The parser is given the state's count and mode. All 64 table values t come back as 2t - 1,
    // clamped to -1..1.
    source.setStepTableFromString (text, (float) s.numBars, s.stepMode);
    for (int i = 0; i < maxSteps; ++i)
        s.steps[(size_t) i] = clampStep (source.stepTable[i] * 2.0f - 1.0f);
}

//==============================================================================
juce::Rectangle<float> StepSeqModel::barBounds (int index, float value, float width, float height, int numBars)
{
    const float barWidth = width / (float) clampStepCount (numBars);
    const auto h = (float) EditorMath::clampFinite (height, 0.0, std::numeric_limits<float>::max());
    const float centreY = h * 0.5f;
    const float v = clampStep (value);
    const float m = std::abs (v) * h * 0.5f;
    // Height 100, value -0.5: the centre is 50 and m is 25, so the bar spans 50..75. The width
    // keeps a 2-unit gap between bars and never drops below 0.
    return { (float) index * barWidth, v >= 0.0f ? centreY - m : centreY, std::max (0.0f, barWidth - 2.0f), m };
}

std::array<float, 2> StepSeqModel::centreLineDashes (float width, int numBars)
{
    // Dash lengths must stay positive for the dash stroker; a view narrower than the bars draws solid.
    const float barWidth = width / (float) clampStepCount (numBars);
    if (! (barWidth > 2.0f))
        return { 1.0f, 0.0f };
    return { barWidth - 2.0f, barWidth + 2.0f };
}

std::optional<juce::Rectangle<float>> StepSeqModel::currentStepBounds (int curStep, float width, float height, int numBars)
{
    const int bars = clampStepCount (numBars);
    // A current step outside 0..bars-1 draws no column.
    if (! juce::isPositiveAndBelow (curStep, bars))
        return std::nullopt;

    const float barWidth = width / (float) bars;
    return juce::Rectangle<float> ((float) curStep * barWidth, 0.0f, barWidth, height);
}
