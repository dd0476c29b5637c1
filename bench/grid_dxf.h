// The DXF drawings the text benchmarks read: count records on a 10-unit grid, a
// thousand to a row, either six-character TEXT labels 2 units tall or LINE
// records, so that each step on the labels has its baseline on as many lines.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchdxf {

inline void WriteGrid(const std::string& path, size_t count, bool texts) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::exit(1);
    std::fputs("0\nSECTION\n2\nENTITIES\n", f);
    for (size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i % 1000) * 10, y = static_cast<double>(i / 1000) * 10;
        if (texts)
            std::fprintf(f, "0\nTEXT\n8\n0\n10\n%g\n20\n%g\n30\n0\n40\n2\n1\nT%05zu\n", x, y, i % 100000);
        else
            std::fprintf(f, "0\nLINE\n8\n0\n10\n%g\n20\n%g\n30\n0\n11\n%g\n21\n%g\n31\n0\n", x, y, x + 5, y + 2);
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", f);
    if (std::fclose(f) != 0) std::exit(1);
}

}  // namespace benchdxf
