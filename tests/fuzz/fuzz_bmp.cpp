// The fuzz target of the BMP reader (libFuzzer's entry; fuzz_driver.cpp
// runs it on its corpus and mutations of it without libFuzzer).
#include "fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return FuzzReader(data, size, "BMP"); }
