#pragma once
// A DSP state driven sample by sample in tests, with inputs given as functions of the sample number.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/gen_exported.h"
#include "gen_exact_graph.h"

namespace gen_test {

namespace gx = gen_exported;

using Frame = std::pair<double, double>;
using Outputs = std::array<std::vector<double>, 6>;

// A DSP state with a running clock; inputs are functions of the absolute sample number.
class Rig {
public:
    // Every block also runs through the literal graph on a shadow state, and every output must lie
    // within 1e-9 (relative, with a floor of 1e-12) of it.
    explicit Rig(double rate, long block = 512)
        : rate_(rate), block_(block), state_(gx::create(rate, block)), exact_(gx::create(rate, block))
    {
        in_[0].assign(static_cast<std::size_t>(block), 0.0);
        in_[1].assign(static_cast<std::size_t>(block), 0.0);
        for (auto& o : out_)
            o.assign(static_cast<std::size_t>(block), 0.0);
        for (auto& o : exactOut_)
            o.assign(static_cast<std::size_t>(block), 0.0);
    }
    ~Rig()
    {
        gx::destroy(state_);
        gx::destroy(exact_);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    gx::CommonState* state() { return state_; }
    long now() const { return t_; }
    void set(int index, double v)
    {
        gx::setparameter(state_, index, v, nullptr);
        gx::setparameter(exact_, index, v, nullptr);
    }
    // A scenario that turns one rounding into more than 1e-12 at the output (one ulp on one input
    // sample moves the literal graph itself by about that much) is compared with a larger floor.
    void setAbsoluteFloor(double floor) { floor_ = floor; }
    // Largest |graph - literal graph| / (1e-9 |literal graph| + floor) so far: at most 1 when within tolerance.
    double worstDeviation() const { return worst_; }
    // Largest relative difference among outputs above 1e-6 in size.
    double worstRelative() const { return worstRelative_; }

    // Filters as wires, no pre-filter share, grains that follow a zero delay continuously, unity
    // gains: the wet path carries the pre-delayed input.
    void straight()
    {
        set(gx::kA0, 1.0);
        set(gx::kC0, 1.0);
        set(gx::kGlide, 1.0);
        set(gx::kGrainfreq, 0.5);
        set(gx::kIngain, 1.0);
        set(gx::kOutgain, 1.0);
        set(gx::kOutmult, 1.0);
        set(gx::kGateatten, 1.0);
        set(gx::kFreq, 1000.0);
    }

    // Runs n samples in blocks; returns the outputs of those samples.
    Outputs run(long n, const std::function<Frame(long)>& in, long block = 0)
    {
        const long bs = block > 0 ? std::min(block, block_) : block_;
        Outputs all;
        for (auto& o : all)
            o.reserve(static_cast<std::size_t>(n));
        for (long done = 0; done < n;) {
            const long len = std::min(bs, n - done);
            for (long i = 0; i < len; ++i) {
                const Frame f = in(t_ + i);
                in_[0][static_cast<std::size_t>(i)] = f.first;
                in_[1][static_cast<std::size_t>(i)] = f.second;
            }
            double* ins[2] = {in_[0].data(), in_[1].data()};
            double* outs[6];
            for (int k = 0; k < 6; ++k)
                outs[k] = out_[k].data();
            std::uint64_t words[4];
            for (int k = 0; k < 4; ++k)
                words[k] = gx::noise.word(k);
            EXPECT_EQ(gx::process(state_, ins, outs, len), 0);
            compareWithExact(ins, outs, len, words);
            for (int k = 0; k < 6; ++k)
                all[k].insert(all[k].end(), out_[k].begin(), out_[k].begin() + len);
            t_ += len;
            done += len;
        }
        return all;
    }

    // One sample at a time, with the internal signals of each sample.
    void runEach(long n, const std::function<Frame(long)>& in, const std::function<void(long, const gx::Probe&)>& each)
    {
        for (long i = 0; i < n; ++i) {
            const long at = t_;
            run(1, in, 1);
            each(at, gx::inspect(state_).probe);
        }
    }

    double rate() const { return rate_; }

private:
    // The same block, from the same noise, through the literal graph.
    void compareWithExact(double** ins, double** outs, long len, const std::uint64_t* words)
    {
        std::uint64_t after[4];
        for (int k = 0; k < 4; ++k) {
            after[k] = gx::noise.word(k);
            gx::noise.setWord(k, words[k]);
        }
        double* exactOuts[6];
        for (int k = 0; k < 6; ++k)
            exactOuts[k] = exactOut_[k].data();
        EXPECT_EQ(gen_exact::process(exact_, exactCaches_, ins, exactOuts, len), 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(gx::noise.word(k), after[k]);
        for (int k = 0; k < 6; ++k)
            for (long i = 0; i < len; ++i) {
                const double a = outs[k][i], e = exactOuts[k][i];
                if (a == e)
                    continue;
                const double d = std::fabs(a - e) / (1e-9 * std::fabs(e) + floor_);
                if (!(d <= worst_))
                    worst_ = d;
                if (std::fabs(e) > 1e-6)
                    worstRelative_ = std::max(worstRelative_, std::fabs(a - e) / std::fabs(e));
                if (!(d <= 1.0) && failures_++ < 5)
                    ADD_FAILURE() << "out" << k + 1 << " at sample " << t_ + i << ": " << a << " against the literal "
                                  << e;
            }
    }

    double rate_;
    long block_;
    gx::CommonState* state_;
    gx::CommonState* exact_;
    gen_exact::Caches exactCaches_ = gen_exact::freshCaches();
    std::vector<double> exactOut_[6];
    double floor_ = 1e-12;
    double worst_ = 0.0;
    double worstRelative_ = 0.0;
    int failures_ = 0;
    long t_ = 0;
    std::vector<double> in_[2];
    std::vector<double> out_[6];
};

inline Frame silence(long) { return {0.0, 0.0}; }

inline double peak(const std::vector<double>& v, std::size_t from)
{
    double p = 0.0;
    for (std::size_t i = from; i < v.size(); ++i)
        p = std::max(p, std::fabs(v[i]));
    return p;
}

} // namespace gen_test
