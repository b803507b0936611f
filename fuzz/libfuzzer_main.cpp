// The libFuzzer entry of one target, chosen by QUORBEL_FUZZ_TARGET at build time.
#include "env.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
int (*Target)(const uint8_t*, size_t) = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    size_t count = 0;
    const TFuzzTarget* targets = FuzzTargets(count);
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(targets[i].Name, QUORBEL_FUZZ_TARGET) == 0) Target = targets[i].Run;
    if (!Target) {
        std::fprintf(stderr, "no fuzz target named %s\n", QUORBEL_FUZZ_TARGET);
        std::exit(2);
    }
    FuzzStart();
    return 0;
}

// AddressSanitizer holds freed memory back for a while to catch its use after the free: 256 MB
// by default, so every allocation of a run came from memory that had left the caches and, once
// given back to the system, had to be faulted in again (a third of a run's time, in the kernel).
// 64 MB still holds everything freed in thousands of runs, far more than any one input frees.
// ASAN_OPTIONS in the environment still sets it otherwise.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=64"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return Target(data, size); }
