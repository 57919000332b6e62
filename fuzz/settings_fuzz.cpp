// libFuzzer target: the values of the "Startup" keys through their conversions (fuzz/checks.h).
#include "fuzz/checks.h"
#include <stdio.h>
#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* lpData, size_t cbData)
{
    std::string failed = CheckSettingValues(lpData, cbData);
    if (!failed.empty()) {
        fprintf(stderr, "settings: %s\n", failed.c_str());
        abort();
    }
    return 0;
}
