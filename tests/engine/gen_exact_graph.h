#pragma once
// The graph written out literally (platform maths library, software flushes): the reference for the
// graph's own results in the tests and its speed in the benchmark. Runs on a state made by
// gen_exported::create, with the same checks and error codes as gen_exported::process.
#include "engine/gen_exported.h"

namespace gen_exact {

int process(gen_exported::CommonState* state, double** inputs, double** outputs, long n);

} // namespace gen_exact
