// libFuzzer target: texts through the UTF-8 checks and cuts (fuzz/checks.h).
#include "fuzz/checks.h"
#include <stdio.h>
#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* lpData, size_t cbData)
{
    std::string failed = CheckUtf8(lpData, cbData);
    if (!failed.empty()) {
        fprintf(stderr, "utf8: %s\n", failed.c_str());
        abort();
    }
    return 0;
}
