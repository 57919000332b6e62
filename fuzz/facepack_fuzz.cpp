// libFuzzer target: bytes as packed face bits and as bits to pack (fuzz/checks.h).
#include "fuzz/checks.h"
#include <stdio.h>
#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* lpData, size_t cbData)
{
    std::string failed = CheckFacePack(lpData, cbData);
    if (!failed.empty()) {
        fprintf(stderr, "facepack: %s\n", failed.c_str());
        abort();
    }
    return 0;
}
