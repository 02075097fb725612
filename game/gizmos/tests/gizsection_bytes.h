// Gizmo sections as bytes for tests: a section written through the gizmo
// writer (measured first, then written into a buffer of that size) and bytes
// read back through the binary file reader from memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "davade/qofile/qobinfile.h"
#include "game/gizmos/GizStream.h"

// The bytes `record` writes: it runs twice, once to measure and once to
// write, and must write the same both times.
inline std::vector<uint8_t> GizSectionBytes_Write(const std::function<void()>& record) {
    GizWrite_Begin(nullptr, 0, 0);
    record();
    const int32_t size = GizWrite_End();
    std::vector<uint8_t> out(size_t(size > 0 ? size : 0));
    GizWrite_Begin(out.data(), int32_t(out.size()), 0);
    record();
    EXPECT_EQ(GizWrite_End(), size);
    return out;
}

// Opens the bytes as the binary file being read, runs `read` and closes it;
// answers what `read` answered.
inline int32_t GizSectionBytes_Read(std::vector<uint8_t> bytes,
                                    const std::function<int32_t()>& read) {
    bytes.push_back(0);
    g_binFileSource = {kBinFileSourceMemory, bytes.data(), int64_t(bytes.size() - 1), nullptr};
    g_binFileSwap = 0;
    EXPECT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
    const int32_t result = read();
    BinFileClose();
    return result;
}
