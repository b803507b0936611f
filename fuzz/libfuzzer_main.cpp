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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return Target(data, size); }
