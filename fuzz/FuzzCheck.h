#pragma once

#include <cstdio>
#include <cstdlib>

// A broken promise of the code under test: said on standard error, then the process aborts,
// which the fuzzer and the corpus replay both take for a crash.
inline void fuzzRequire(bool holds, const char* promise)
{
    if (holds)
        return;
    std::fprintf(stderr, "broken: %s\n", promise);
    std::abort();
}
