#pragma once

#include <optional>

// The grain controls (ScrubFreq, Randomness, DelayMod and the delay-modulation indicator) do nothing while the
// grain delay times cannot move: both delay times equal and unmodulated, or, where the panel shows a variation
// knob (Var in Sync and Free-with-"%", VarPitch in Pitch), that knob at 0 and unmodulated. MainPanel evaluates
// this at the end of every paint and changes its controls only when the answer changes.
class GrainControlsRule
{
public:
    static constexpr float noSource = 9.0f;  // raw value of an "LFOnum" companion with no source assigned

    // Normalised values of the delay knobs and raw values of their "LFOnum" companions.
    struct Inputs
    {
        bool varVisible = false, varPitchVisible = false;
        float var = 0, varPitch = 0, del1 = 0, del2 = 0;
        float varSource = noSource, varPitchSource = noSource, del1Source = noSource, del2Source = noSource;
    };

    // What the panel sets when the state changes. DelayMod is shown off while disabled (its parameter keeps
    // its value) and shows the parameter again once enabled.
    struct View
    {
        bool disabled = false;
        bool scrubAndRandomnessPanelsDisabled = false;  // panelDisabled of both knob panels; enabled = !this
        bool delayModEnabled = true;
        bool delayModShownOn = false;
        bool modIndicatorVisible = true;
    };

    static bool isDisabled (const Inputs& in);
    static View viewFor (bool disabled, bool delayModParameterOn);

    // The new view when the answer differs from the last one, nothing otherwise. Starts as "enabled", as the
    // panel's controls are built.
    std::optional<View> evaluate (const Inputs& in, bool delayModParameterOn);

    bool isDisabledNow() const noexcept { return disabled; }

private:
    bool disabled = false;
};
