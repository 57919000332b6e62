// libFuzzer target: item values through the line parser and formatter (fuzz/checks.h).
#include "fuzz/checks.h"
#include <stdio.h>
#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* lpData, size_t cbData)
{
    std::string failed = CheckItemLine(lpData, cbData);
    if (!failed.empty()) {
        fprintf(stderr, "item line: %s\n", failed.c_str());
        abort();
    }
    return 0;
}
