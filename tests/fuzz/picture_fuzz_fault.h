#pragma once
// What the PCX and BMP fuzz targets share: the stop that says which promise
// the picture broke, so that libFuzzer keeps the input that broke it.
#include <cstdio>
#include <cstdlib>

namespace kq {

[[noreturn]] inline void PictureFuzzFault(const char* format, const char* what) {
    std::fprintf(stderr, "%s fuzz target: %s\n", format, what);
    std::abort();
}

}  // namespace kq
