/*
 * Tests the rule that decides when the grain controls are disabled because the delay times cannot
 * move. Inputs come in two shapes: Var shown (syncMode) or the two delay times (freeMode).
 * isDisabled is checked over a table of cases. evaluate returns a View only when its answer
 * differs from the previous call, and isDisabledNow keeps that answer.
 */
#include "ui/main/GrainControlsRule.h"

#include <gtest/gtest.h>

using Inputs = GrainControlsRule::Inputs;

namespace
{
Inputs syncMode (float var, float varSource = GrainControlsRule::noSource)
{
    Inputs in;
    in.varVisible = true;
    in.var = var;
    in.varSource = varSource;
    return in;
}

// Both sources default to 9, which the cases below expect to count as unmodulated.
Inputs freeMode (float del1, float del2, float del1Source = 9, float del2Source = 9)
{
    Inputs in;
    in.del1 = del1;
    in.del2 = del2;
    in.del1Source = del1Source;
    in.del2Source = del2Source;
    return in;
}
// A change of state: every grain control follows it; DelayMod shows its parameter only while enabled.
void expectChange (const std::optional<GrainControlsRule::View>& v, bool disabled, bool delayModShownOn)
{
    ASSERT_TRUE (v.has_value());
    EXPECT_EQ (v->disabled, disabled);
    EXPECT_EQ (v->scrubAndRandomnessPanelsDisabled, disabled);
    EXPECT_EQ (v->delayModEnabled, ! disabled);
    EXPECT_EQ (v->delayModShownOn, delayModShownOn);
    EXPECT_EQ (v->modIndicatorVisible, ! disabled);
}
} // namespace

TEST (GrainControlsRule, WhenTheDelayTimesCannotMove)
{
    Inputs pitchAtZero;
    pitchAtZero.varPitchVisible = true;
    Inputs pitchModulated = pitchAtZero;
    pitchModulated.varPitchSource = 2;
    Inputs pitchMoved = pitchAtZero;
    pitchMoved.varPitch = 0.3f;
    // Var shown: only Var counts, whatever the hidden delay times do.
    Inputs varShownDelaysDiffer = syncMode (0);
    varShownDelaysDiffer.del1 = 0.1f;

    // Each case is its name, its inputs and the expected isDisabled answer.
    const std::tuple<const char*, Inputs, bool> cases[] = {
        { "Var at 0, no source", syncMode (0), true },
        { "Var at 0, modulated by source 1", syncMode (0, 1), false },
        { "Var moved", syncMode (0.25f), false },
        { "Var at 0 with hidden delays apart", varShownDelaysDiffer, true },
        { "VarPitch at 0, no source", pitchAtZero, true },
        { "VarPitch at 0, modulated by source 2", pitchModulated, false },
        { "VarPitch moved", pitchMoved, false },
        { "Del1 = Del2, neither modulated", freeMode (0.4f, 0.4f), true },
        { "Del1 = Del2, Del1 modulated", freeMode (0.4f, 0.4f, 3), false },
        { "Del1 = Del2, Del2 modulated", freeMode (0.4f, 0.4f, 9, 8), false },
        { "Del2 moved", freeMode (0.4f, 0.41f), false },
    };
    // Streaming the case name into the failure message shows which row failed.
    for (const auto& [what, in, disabled] : cases)
        EXPECT_EQ (GrainControlsRule::isDisabled (in), disabled) << what;
}

// Defaults: Sync mode, Var 0, nothing assigned, DelayMod's parameter on.
TEST (GrainControlsRule, DefaultStateStartsDisabledAndShowsDelayModOff)
{
    GrainControlsRule rule;
    // A fresh rule starts enabled, so these default inputs, which disable it, produce a change.
    // The true argument means DelayMod's parameter is on, yet a disabled answer reports
    // delayModShownOn as false.
    expectChange (rule.evaluate (syncMode (0), true), true, false);

    EXPECT_FALSE (rule.evaluate (syncMode (0), true).has_value()) << "an unchanged answer changes nothing";
    EXPECT_TRUE (rule.isDisabledNow());
}

TEST (GrainControlsRule, ChangesOnlyWhenTheAnswerChanges)
{
    GrainControlsRule rule;
    // The rule already holds "enabled" and the delays differ, so the answer is unchanged and no
    // View comes back.
    EXPECT_FALSE (rule.evaluate (freeMode (0.2f, 0.5f), true).has_value()) << "built enabled";

    expectChange (rule.evaluate (freeMode (0.5f, 0.5f), true), true, false);

    // A source assigned to Del1 enables the grain controls at the next paint; DelayMod shows its parameter.
    expectChange (rule.evaluate (freeMode (0.5f, 0.5f, 1), true), false, true);

    // This call disables the rule again with DelayMod's parameter off, so the next call's enabling
    // is a change.
    rule.evaluate (freeMode (0.5f, 0.5f), false);
    expectChange (rule.evaluate (freeMode (0.5f, 0.6f), false), false, false);  // DelayMod's parameter is off
}
