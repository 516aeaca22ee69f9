/*
 * Runs one modulation source at each 300 Hz tick. advance moves the phase, either freely by
 * freqHz/300 per tick or from the host's beat position divided by rateBeats, and writeOutput then
 * reads outputValue from the table of the current kind. Wrapping the phase of a random kind
 * redraws its random table, guarded by redrawBusy so the tick skips rather than waits while
 * another thread is drawing. The drawn-curve and step tables are rebuilt from the state texts on
 * the message thread while the tick keeps reading them.
 */
#include "modulation/VRX_LFO.h"

#include "modulation/SourceTree.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
// A double as an index within lo..hi, truncated toward zero. NaN gives lo; nothing out of range
// ever reaches the integer conversion.
int toIndex (double v, int lo, int hi) noexcept
{
    // Written as a negated >= so that NaN, which fails every comparison, takes the lo branch.
    if (! (v >= (double) lo))
        return lo;
    if (v >= (double) hi)
        return hi;
    // The cast truncates toward zero (3.9 gives 3); only values within lo..hi reach it, so it
    // cannot overflow.
    return (int) v;
}

// A phase for table lookups: a negative phase (negative host position) reads from the same place in
// the cycle as the positive one would.
double lookupPhase (double p) noexcept
{
    // Example: -0.25 reads where 0.75 would, entry 384 of 512; only one cycle is added.
    return p < 0.0 ? p + 1.0 : p;
}

int positiveModulo (int value, int count) noexcept
{
    // The built-in % keeps the sign of value, so -1 % 8 is -1; adding count and taking % again
    // gives 7.
    return ((value % count) + count) % count;
}

bool isRandomKind (int kind) noexcept
{
    // Kinds 2, 3 and 4 are the three random tables; only these redraw when the free or over-1
    // phase wraps.
    return kind == 2 || kind == 3 || kind == 4;
}

// The stored step count: 0 marks a step sequence never loaded, anything else is kept within 1..64.
int sanitiseStepCount (float count) noexcept
{
    // t == t is false only for NaN, so NaN and any count truncating to 0 (such as 0.5 or -0.9)
    // give the never-loaded mark 0.
    const double t = std::trunc ((double) count);
    if (! (t == t) || t == 0.0)
        return 0;
    // Example: 100.7 gives 64 and -5 gives 1.
    return toIndex (t, 1, VRX_LFO::maxSteps);
}

} // namespace

double rateBeatsForChoice (double choiceIndex) noexcept
{
    // The table has 32 entries, so the index is held to 0..31; 20.9 reads entry 20.
    return relativeTempoRescale[toIndex (choiceIndex, 0, 31)];
}

//==============================================================================
VRX_LFO::VRX_LFO (std::string name, bool initiallyOn, double initialFreqHz, int initialKind)
    : sourceName (std::move (name))
{
    isOn = initiallyOn;
    freqHz = initialFreqHz;
    sourceKind = initialKind;

    generateRandomNumbers();

    for (int i = 0; i < tableSize; ++i)
    {
        curveTable[i] = 0.5f;
        holdTable[i] = 0.5f;
        linearTable[i] = 0.5f;
        drawnTable[i] = 0.0f;
    }
    for (auto& s : stepTable)
        s = 0.0f;

    generateRandomNumbers();
}

int VRX_LFO::getEffectiveStepCount() const noexcept
{
    // A numSteps of 0 counts as 1 here, so the modulo and the division in writeOutput never see
    // zero.
    return juce::jlimit (1, maxSteps, numSteps.load());
}

//==============================================================================
void VRX_LFO::generateRandomNumbers()
{
    // Spins with yield until no other thread holds redrawBusy; the acquire pairs with the release
    // below, so this thread sees the tables and history the last redraw wrote.
    while (redrawBusy.exchange (true, std::memory_order_acquire))
        std::this_thread::yield();

    redrawRandomTables();
    redrawBusy.store (false, std::memory_order_release);
}

void VRX_LFO::redrawFromTick() noexcept
{
    // Another thread is drawing fresh tables right now: theirs serve this cycle, the tick never waits.
    if (redrawBusy.exchange (true, std::memory_order_acquire))
        return;

    redrawRandomTables();
    redrawBusy.store (false, std::memory_order_release);
}

void VRX_LFO::redrawRandomTables() noexcept
{
    // The kind is read once, so a kind changed mid-redraw cannot mix two branches.
    const int kind = sourceKind;

    if (kind == 3)
    {
        // s[0..2] are randomHistory[1..3], the last three points of the previous curve draw, and
        // s[3..6] are four new values in 0..1.
        const float s[7] = { (float) randomHistory[1].load(), (float) randomHistory[2].load(), (float) randomHistory[3].load(),
                             random.nextFloat(), random.nextFloat(), random.nextFloat(), random.nextFloat() };
        float table[tableSize];

        // Catmull-Rom through the last three values and four new ones, so the curve continues
        // smoothly from the previous table.
        for (int seg = 0; seg < 4; ++seg)
        {
            const float p0 = s[seg], p1 = s[seg + 1], p2 = s[seg + 2], p3 = s[seg + 3];
            // Catmull-Rom coefficients for the span from p1 to p2: the cubic equals p1 at t 0, and
            // its slope there is half of p2 - p0.
            const float k3 = 1.5f * (p1 - p2) + 0.5f * (p3 - p0);
            const float k2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
            const float k1 = 0.5f * (p2 - p0);

            for (int i = 0; i < 128; ++i)
            {
                // t runs from 0 to 127/128, so each segment's 128 entries stop just short of p2,
                // where the next segment starts; four segments fill all 512 entries.
                const float t = (float) i / 128.0f;
                table[128 * seg + i] = ((k3 * t + k2) * t + k1) * t + p1;
            }
        }

        // The four new points become randomHistory[0..3], so the next curve draw continues from
        // s[4..6].
        for (int i = 0; i < 4; ++i)
            randomHistory[i] = (double) s[3 + i];

        // Catmull-Rom can overshoot 0..1 between points. hi is at least 0 and lo at most 0, so hi
        // - lo is positive whenever rescaling happens; a table spanning -0.1..1.2 maps each v to
        // (v + 0.1) / 1.3.
        const float hi = std::max (0.0f, *std::max_element (table, table + tableSize));
        const float lo = std::min (0.0f, *std::min_element (table, table + tableSize));
        const bool rescale = hi > 1.0f || lo < 0.0f;

        for (int i = 0; i < tableSize; ++i)
            curveTable[i] = rescale ? (table[i] - lo) / (hi - lo) : table[i];
    }
    else
    {
        // The last value of the old draw goes to randomHistory[4] before the four new draws
        // overwrite entries 0..3; the linear table starts from it so its ramps continue.
        const float previous = (float) randomHistory[3].load();
        randomHistory[4] = randomHistory[3].load();

        float r[4];
        for (int i = 0; i < 4; ++i)
        {
            r[i] = random.nextFloat();
            randomHistory[i] = (double) r[i];
        }

        // Any other kind still draws four values and updates the history, but redraws no table.
        if (kind == 4)
        {
            const float ends[5] = { previous, r[0], r[1], r[2], r[3] };

            // Each segment ramps over 128 entries from ends[seg] toward ends[seg + 1] and reaches
            // it only at the next segment's first entry, so entry 511 stays just short of r[3].
            for (int seg = 0; seg < 4; ++seg)
                for (int i = 0; i < 128; ++i)
                    linearTable[128 * seg + i] = ends[seg] + (float) i * (ends[seg + 1] - ends[seg]) / 128.0f;
        }
        else if (kind == 2)
        {
            // i / 128 gives entries 0..127 the value r[0], entries 128..255 r[1], and so on.
            for (int i = 0; i < tableSize; ++i)
                holdTable[i] = r[i / 128];
        }
    }

    // Set after every redraw, whatever the kind.
    tablesChanged = true;
}

//==============================================================================
void VRX_LFO::setCustomTableFromString (const juce::String& points, const juce::String& curve, bool recompute)
{
    // Both point lists are rebuilt from scratch on each load; clearQuick keeps their allocated
    // storage.
    drawnPoints.clearQuick();
    curvePoints.clearQuick();

    // Only y is limited here; x is kept as read and clipped to the table when the segments are
    // rendered.
    const auto toPoint = [] (double x, double y) { return juce::Point<float> ((float) x, (float) juce::jlimit (0.0, 1.0, y)); };

    // A malformed text (SourceTree::isWellFormedText) gives the default curve, law and handles included.
    const bool wellFormed = SourceTree::isWellFormedText (points) && SourceTree::isWellFormedText (curve);
    const auto pointsText = wellFormed ? NumberText::view (points) : std::string_view (SourceTree::defaultPoints);
    const auto curveText = wellFormed ? NumberText::view (curve) : std::string_view (SourceTree::defaultCurve);

    // lastX is the x of the final pair read (0 if the text has no ','), and it seeds the handle
    // reader, so a handle pair without its own ',' takes that x.
    const double lastX = SourceTree::readPairs (pointsText, 0.0, [&] (double x, double y) { drawnPoints.add (toPoint (x, y)); });

    // Any text not starting with "POL" selects the power law, including a shorter or empty one.
    expMode = curveText.substr (0, 3) != "POL";

    // Handles from the fifth character on (after "POL;" or "EXP;"); a well-formed text is ASCII.
    SourceTree::readPairs (curveText.substr (std::min<size_t> (4, curveText.size())), lastX,
                           [&] (double x, double y) { curvePoints.add (toPoint (x, y)); });

    // numSegments is -1 with no points and 0 with one, so both segment loops run zero times.
    const int numSegments = drawnPoints.size() - 1;

    if (recompute)
    {
        curvatures.clearQuick();

        for (int i = 0; i < numSegments; ++i)
        {
            const float y0 = drawnPoints.getReference (i).y;
            const float y1 = drawnPoints.getReference (i + 1).y;
            const float cy = i < curvePoints.size() ? curvePoints.getReference (i).y : 0.0f;

            float k = 0.0f;
            // k stays 0 for a flat segment or a handle within 0.001 of the segment's mid height.
            // Example: y0 0, y1 1 and handle y 0.85 give (0.85 - 0.5) * -0.5 = -0.175.
            if (y1 != y0 && std::abs (cy - (y0 + 0.5f * (y1 - y0))) >= 0.001f)
                k = ((cy - y0) / (y1 - y0) - 0.5f) * -0.5f;

            curvatures.add (k);
        }
    }

    // Entries no segment reaches (the last point's own entry, anything outside the drawn range or
    // under a backward segment) hold the last point's y, so the wave stays continuous across the wrap.
    float table[tableSize];
    std::fill (table, table + tableSize, numSegments > 0 ? drawnPoints.getLast().y : 0.0f);

    for (int i = 0; i < numSegments; ++i)
    {
        const auto p0 = drawnPoints[i];
        const auto p1 = drawnPoints[i + 1];
        // Ends are truncated to whole table entries: an x of 127.9 maps to entry 127.
        const double x0 = std::trunc ((double) p0.x);
        const double x1 = std::trunc ((double) p1.x);

        if (x0 >= x1)
            continue;

        // The start entry takes p0.y exactly, and only when it lies inside the table.
        if (x0 >= 0.0 && x0 < (double) tableSize)
            table[(int) x0] = p0.y;

        // The segment keeps its shape; only the entries inside the table are written.
        const double first = std::max (x0 + 1.0, 0.0);
        const double last = std::min (x1 - 1.0, (double) (tableSize - 1));
        // Example: x0 -10 and x1 5 give first 0 and last 4; entry 5 is left to the next segment's
        // start or the fill.
        if (first > last)
            continue;

        const bool hasHandle = i < curvePoints.size();
        // The handle x is truncated like the ends, so it is compared with them in whole entries.
        const float cx = hasHandle ? (float) std::trunc ((double) curvePoints.getReference (i).x) : 0.0f;
        const float cy = hasHandle ? curvePoints.getReference (i).y : 0.0f;
        const float fx0 = (float) x0, fx1 = (float) x1, y0 = p0.y, y1 = p1.y;

        for (int x = (int) first; x <= (int) last; ++x)
        {
            const float fx = (float) x;
            // t is the fraction of the way from x0 to x1: with x0 0 and x1 128, entry 32 gets
            // 0.25.
            const float t = juce::jlimit (0.0f, 1.0f, (float) (((double) x - x0) / (x1 - x0)));
            const float straight = y0 + t * (y1 - y0);
            float value = straight;

            if (expMode)
            {
                if (i < curvatures.size())
                {
                    const float k = curvatures.getUnchecked (i);
                    // A positive k bends the curve late with exponent 19k + 1 (k 0.1 gives t^2.9);
                    // a negative k mirrors this from the start, so k -0.175 gives 1 - (1 -
                    // t)^4.325; k 0 is the straight line.
                    const float f = k >= 0.0f ? std::pow (t, 19.0f * k + 1.0f)
                                              : 1.0f - std::pow (1.0f - t, 1.0f - 19.0f * k);
                    value = y0 + f * (y1 - y0);
                }
            }
            else if (cx != fx0 && cx != fx1)
            {
                // The parabola through (x0, y0), (cx, cy) and (x1, y1); with the handle on an end the
                // parabola is undefined and the segment stays straight.
                value = y0 * ((fx - cx) * (fx - fx1)) / ((fx0 - cx) * (fx0 - fx1))
                      + cy * ((fx - fx0) * (fx - fx1)) / ((cx - fx0) * (cx - fx1))
                      + y1 * ((fx - fx0) * (fx - cx)) / ((fx1 - fx0) * (fx1 - cx));
            }

            // A non-finite parabola result falls back to the straight line, and every value is
            // then clipped to 0..1.
            if (! std::isfinite (value))
                value = straight;

            table[x] = juce::jlimit (0.0f, 1.0f, value);
        }
    }

    // The curve is built in a local array and copied in one pass, so the tick sees each entry
    // change straight from its old value to its new one, never passing through the fill.
    for (int i = 0; i < tableSize; ++i)
        drawnTable[i] = table[i];
}

//==============================================================================
void VRX_LFO::setStepTableFromString (const juce::String& steps, float numberOfSteps, int mode)
{
    // A malformed text (SourceTree::isWellFormedText) gives the default steps, all 0.
    const auto values = SourceTree::isWellFormedText (steps) ? SourceTree::readSteps (NumberText::view (steps))
                                                              : std::array<float, maxSteps> {};
    setStepTable (values, numberOfSteps, mode);
}

void VRX_LFO::setStepTable (const std::array<float, 64>& steps, float numberOfSteps, int mode)
{
    for (size_t i = 0; i < steps.size(); ++i)
    {
        // Outside input may carry anything; a step outside -1..1 would push the output outside 0..1.
        const float v = std::isfinite (steps[i]) ? juce::jlimit (-1.0f, 1.0f, steps[i]) : 0.0f;
        // -1 maps to 0, 0 to 0.5 and 1 to 1.
        stepTable[i] = (v + 1.0f) * 0.5f;
    }

    // Example: 7.9 gives 7, 0.5 gives 0 (never loaded) and 200 gives 64.
    numSteps = sanitiseStepCount (numberOfSteps);
    // Stored as given; writeOutput acts on modes 0 and 1 only and keeps the current step for any
    // other.
    stepMode = mode;
}

//==============================================================================
void VRX_LFO::advance (double beatsPerTick, double position, bool playing) noexcept
{
    if (isSynced)
    {
        // While playing, x is the host position in quarter notes; when stopped, beatCounter
        // advances by beatsPerTick each tick and takes its place.
        double x = position;

        if (! playing)
        {
            // beatCounter is a float, so the sum is rounded to float precision before it is stored
            // and used.
            const float counted = (float) ((double) beatCounter.load() + beatsPerTick);
            beatCounter = counted;
            x = counted;
        }

        const double rate = rateBeats;
        // Fraction of the current cycle: rateBeats 4 and x 10 give fmod 2 and phase 0.5. fmod
        // keeps the sign of x, so a negative position gives a negative phase, which lookupPhase
        // maps back.
        const double newPhase = std::fmod (x, rate) / rate;
        syncedPhase = newPhase;
        // The raw beat position is kept for the synced step mode, which divides it by rateBeats to
        // count whole cycles.
        ppqModRate = x;

        // A drop of more than half a cycle since the last tick counts as a wrap or a jump back and
        // redraws the random tables; a phase of exactly 0 is not taken as one.
        if (newPhase != 0.0 && lastSyncedPhase - newPhase > 0.5)
            redrawFromTick();

        lastSyncedPhase = newPhase;

        if (newPhase > 1.0)
        {
            phase = newPhase - 1.0;
            if (isRandomKind (sourceKind))
                redrawFromTick();
        }
        else
        {
            phase = newPhase;
        }
    }
    else
    {
        // Free running adds freqHz / 300 cycles per tick: 3 Hz adds 0.01.
        double p = phase + freqHz / 300.0;

        // Only one cycle is taken off; a phase of exactly 1.0 is kept and reads the last table
        // entry.
        if (p > 1.0)
        {
            p -= 1.0;
            if (isRandomKind (sourceKind))
                redrawFromTick();
        }

        phase = p;
    }

    writeOutput();
}

void VRX_LFO::writeOutput() noexcept
{
    const int kind = sourceKind;
    const double p = phase;
    // Phase 0..1 maps onto entries 0..511, with 1.0 held at 511; phase 0.5 reads entry 256.
    const int tableIndex = toIndex (lookupPhase (p) * (double) tableSize, 0, tableSize - 1);
    float value;

    switch (kind)
    {
        case 0: value = drawnTable[tableIndex]; break;
        case 2: value = holdTable[tableIndex]; break;
        case 3: value = curveTable[tableIndex]; break;
        case 4: value = linearTable[tableIndex]; break;

        case 1:
        {
            const int count = getEffectiveStepCount();
            const int mode = stepMode;
            // The stored step is brought into 0..count-1, since the count may have shrunk since it
            // was written.
            int step = positiveModulo (curStep, count);

            if (mode == 0)
            {
                // Cycle mode splits one cycle into count equal parts: with 8 steps, phase 0.3
                // gives 0.3 / 0.125 = 2.4, so step 2.
                step = toIndex (lookupPhase (p) / (1.0 / (double) count), 0, count - 1);
            }
            else if (mode == 1)
            {
                if (isSynced)
                {
                    // Floor-modulo, so a negative host position still lands on a real step.
                    double r = std::fmod (std::trunc (ppqModRate / rateBeats), (double) count);
                    if (r < 0.0)
                        r += (double) count;
                    // Example: ppqModRate 10, rateBeats 1 and 8 steps give 10 whole cycles, so
                    // step 2.
                    step = toIndex (r, 0, count - 1);
                }
                else if (prevStepPhase > p)
                {
                    // Free step mode moves one step forward each time the phase falls below the
                    // last tick's phase, which happens once per wrap.
                    step = positiveModulo (step + 1, count);
                }
            }

            curStep = step;
            // Kept for the next tick's wrap test in free step mode.
            prevStepPhase = p;
            value = stepTable[step];
            break;
        }

        // Kinds without a table output the raw phase.
        default: value = (float) p; break;
    }

    outputValue = (double) value;
}
