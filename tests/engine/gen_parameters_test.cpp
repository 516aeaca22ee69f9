// Parameter records, indices and clamping of the DSP graph.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "engine/gen_exported.h"

namespace {

namespace gx = gen_exported;

// One row of kParams: the index the API takes, the expected name, and the bounds lo and hi that
// setparameter must clamp to.
struct ParamCase {
    long index;
    const char* name;
    double lo, hi;
};

// Makes gtest print only the parameter name for a failing case, instead of the raw bytes of the
// struct.
void PrintTo(const ParamCase& c, std::ostream* os) { *os << c.name; }

// Names and ranges as the graph documents them; the index is the byte-wise alphabetical position.
const ParamCase kParams[] = {
    {0, "a0", -2, 2},           {1, "a1", -2, 2},          {2, "a2", -2, 2},
    {3, "b1", -2, 2},           {4, "b2", -2, 2},          {5, "c0", -2, 2},
    {6, "c1", -2, 2},           {7, "c2", -2, 2},          {8, "ceiling", -78, 0},
    {9, "color", -1, 1},        {10, "cross", 0, 1},       {11, "d1", -2, 2},
    {12, "d2", -2, 2},          {13, "del1", 0, 2000000},  {14, "del2", 0, 2000000},
    {15, "delaymod", 0, 1},     {16, "drywet", 0, 1},      {17, "duckgate", 0, 1},
    {18, "explin", 0, 1},       {19, "fbkdamp", 0, 1e9},   {20, "feedback", 0, 2},
    {21, "freq", 10, 22000},    {22, "gateatten", 0, 1},   {23, "gatefbk", 0, 1},
    {24, "glide", 0, 1},        {25, "grainfreq", 0.5, 500}, {26, "grainfreq1", 0, 600},
    {27, "ingain", 0, 64},      {28, "inmult", 0, 32},     {29, "limit", 0, 1},
    {30, "outgain", 0, 1},      {31, "outmult", 1, 32},    {32, "panfreq", 0, 20},
    {33, "prefilter", 0, 1},    {34, "randfact", 0, 1},    {35, "release", 0, 500000},
    {36, "scrubfreq", 0, 100},  {37, "stereomode", 0, 1},  {38, "thresh", 0, 2},
};

// Each case gets its own state from create at 48000 Hz with 64-sample blocks, and TearDown
// destroys it, so a value set in one case never reaches another.
class GenParameters : public ::testing::TestWithParam<ParamCase> {
protected:
    void SetUp() override { state = gx::create(48000, 64); }
    void TearDown() override { gx::destroy(state); }
    gx::CommonState* state = nullptr;
};

TEST_P(GenParameters, NameAndRecordMatchTheIndex)
{
    const ParamCase& c = GetParam();
    EXPECT_STREQ(gx::getparametername(state, c.index), c.name);
    // Reads the record straight from state->paramInfo, which is valid only because every row of
    // kParams has an index below 39.
    const gx::GenParameterInfo& info = state->paramInfo[c.index];
    EXPECT_STREQ(info.name, c.name);
    // Exact comparison of doubles works here because the expected bounds are the same literals the
    // record is expected to hold.
    EXPECT_EQ(info.clampLow, c.lo);
    EXPECT_EQ(info.clampHigh, c.hi);
    EXPECT_TRUE(info.hasClampRange);
    EXPECT_FALSE(info.hasInputRange);
    EXPECT_EQ(info.initialValue, 0.0);
    EXPECT_EQ(info.initialRef, nullptr);
    EXPECT_STREQ(info.unitText, "");
}

TEST_P(GenParameters, ValuesAreClampedAtBothEnds)
{
    const ParamCase& c = GetParam();
    // For "ceiling" (lo -78, hi 0) the span is 78, so the two out-of-range writes are -117 and 39,
    // and they must read back as -78 and 0.
    const double span = c.hi - c.lo;

    gx::setparameter(state, c.index, c.lo - 0.5 * span, nullptr);
    EXPECT_EQ(gx::getparameter(state, c.index), c.lo);
    gx::setparameter(state, c.index, c.hi + 0.5 * span, nullptr);
    EXPECT_EQ(gx::getparameter(state, c.index), c.hi);
    gx::setparameter(state, c.index, c.lo, nullptr);
    EXPECT_EQ(gx::getparameter(state, c.index), c.lo);
    gx::setparameter(state, c.index, c.hi, nullptr);
    EXPECT_EQ(gx::getparameter(state, c.index), c.hi);
    // A quarter of the way in, for example "freq": 10 + 0.25 x 21990 = 5507.5, which must be
    // stored unchanged.
    const double inside = c.lo + 0.25 * span;
    gx::setparameter(state, c.index, inside, nullptr);
    EXPECT_EQ(gx::getparameter(state, c.index), inside);
}

TEST_P(GenParameters, HostileNonFiniteValuesNeverGetStored)
{
    const ParamCase& c = GetParam();
    const double inside = c.lo + 0.25 * (c.hi - c.lo);
    gx::setparameter(state, c.index, inside, nullptr);
    // NaN compares false against both bounds, so this requires setparameter to drop it rather than
    // store it or clamp it to either end.
    gx::setparameter(state, c.index, std::nan(""), nullptr);
    EXPECT_EQ(gx::getparameter(state, c.index), inside);   // NaN: the previous value stays
    gx::setparameter(state, c.index, HUGE_VAL, nullptr);
    EXPECT_EQ(gx::getparameter(state, c.index), c.hi);     // infinities clamp like any large value
    gx::setparameter(state, c.index, -HUGE_VAL, nullptr);
    EXPECT_EQ(gx::getparameter(state, c.index), c.lo);
}

TEST_P(GenParameters, EveryValueIsZeroAfterReset)
{
    const ParamCase& c = GetParam();
    // Setting hi first means a zero afterwards can only come from reset, and reset must give 0
    // even where the low bound is above 0 ("freq" 10, "grainfreq" 0.5, "outmult" 1).
    gx::setparameter(state, c.index, c.hi, nullptr);
    gx::reset(state, 44100, 128);
    EXPECT_EQ(gx::getparameter(state, c.index), 0.0);
}

// The lambda turns each parameter name into the test name suffix, which gtest needs to be unique
// and made of letters, digits and underscores, as all 39 names are.
INSTANTIATE_TEST_SUITE_P(All39, GenParameters, ::testing::ValuesIn(kParams),
                         [](const ::testing::TestParamInfo<ParamCase>& p) { return std::string(p.param.name); });

TEST(GenParameterIndex, NamesAreInByteWiseAlphabeticalOrder)
{
    gx::CommonState* s = gx::create(48000, 64);
    ASSERT_EQ(gx::num_params(), 39);
    ASSERT_EQ(s->numParams, 39);
    // Each name is compared with the one before it, so a strictly negative strcmp also rules out
    // duplicates; "grainfreq" sorts before "grainfreq1" because the shorter prefix comes first.
    for (long i = 1; i < 39; ++i)
        EXPECT_LT(std::strcmp(gx::getparametername(s, i - 1), gx::getparametername(s, i)), 0) << "at index " << i;
    gx::destroy(s);
}

TEST(GenParameterIndex, DocumentedExamples)
{
    gx::CommonState* s = gx::create(48000, 64);
    EXPECT_STREQ(gx::getparametername(s, 25), "grainfreq");
    EXPECT_STREQ(gx::getparametername(s, 26), "grainfreq1");
    EXPECT_STREQ(gx::getparametername(s, 30), "outgain");
    EXPECT_STREQ(gx::getparametername(s, 31), "outmult");

    // 3000000 is above the "del1" bound of 2000000 at index 13, and 0.5 is below the "outmult"
    // bound of 1 at index 31, so both writes are clamped.
    gx::setparameter(s, 13, 3000000, nullptr);
    EXPECT_EQ(gx::getparameter(s, 13), 2000000);
    gx::setparameter(s, 31, 0.5, nullptr);
    EXPECT_EQ(gx::getparameter(s, 31), 1);
    gx::destroy(s);
}

TEST(GenParameterIndex, IndicesOutsideTheTableChangeNothing)
{
    gx::CommonState* s = gx::create(48000, 64);
    // Every parameter starts at its midpoint, so a write that leaked from a bad index would show
    // up as a changed value.
    for (long i = 0; i < 39; ++i)
        gx::setparameter(s, i, kParams[i].lo + 0.5 * (kParams[i].hi - kParams[i].lo), nullptr);
    // 39 is one past the last index, -1 is below the first, and 1000 is far beyond the table.
    for (long bad : {39L, -1L, 1000L})
        gx::setparameter(s, bad, 0.123, nullptr);
    for (long i = 0; i < 39; ++i)
        EXPECT_EQ(gx::getparameter(s, i), kParams[i].lo + 0.5 * (kParams[i].hi - kParams[i].lo)) << "index " << i;
    // A name outside the table comes back as a null pointer, not as an empty string.
    EXPECT_EQ(gx::getparametername(s, 39), nullptr);
    EXPECT_EQ(gx::getparametername(s, -1), nullptr);
    gx::destroy(s);
}

TEST(GenStateHead, DescribesTwoInputsAndSixOutputs)
{
    // 44100 and 256 differ from the 48000 and 64 used elsewhere, so the head must hold exactly
    // what create was given.
    gx::CommonState* s = gx::create(44100, 256);
    EXPECT_EQ(s->sampleRate, 44100);
    EXPECT_EQ(s->vectorSize, 256);
    ASSERT_EQ(s->inputCount, 2);
    ASSERT_EQ(s->outputCount, 6);
    EXPECT_STREQ(s->inputNames[0], "in1");
    EXPECT_STREQ(s->inputNames[1], "in2");
    const char* outs[] = {"out1", "out2", "out3", "out4", "out5", "out6"};
    for (int k = 0; k < 6; ++k)
        EXPECT_STREQ(s->outputNames[k], outs[k]);
    gx::destroy(s);
}

} // namespace
