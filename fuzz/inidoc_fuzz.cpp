// libFuzzer target: profile files through the document (fuzz/checks.h).
#include "fuzz/checks.h"
#include <stdio.h>
#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* lpData, size_t cbData)
{
    std::string failed = CheckIniDoc(lpData, cbData);
    if (!failed.empty()) {
        fprintf(stderr, "inidoc: %s\n", failed.c_str());
        abort();
    }
    return 0;
}
