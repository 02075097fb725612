// The object file the class editor writes from the objects registered now,
// for the character-system tests and fuzz targets.
#pragma once

#include <cstdint>
#include <string>

#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Serialise/EdStream.h"

// The whole file, at most capacity bytes.
inline std::string CharSysWriteObjectFile(size_t capacity = 0x4000) {
    std::string space(capacity, '\0');
    const int32_t handle = QoMemFileOpen(space.data(), int32_t(space.size()), 1);
    EdFileOutputStream out;
    out.Open(handle);
    g_classEditor.Serialise(&out, nullptr);
    out.Close();
    const int64_t size = QoFileTell(handle);
    QoFileClose(handle);
    return space.substr(0, size_t(size));
}
