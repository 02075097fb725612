// Test support: a scene description filled in code, and the writer of the
// scene file body that the reader takes back (the engine's own writer,
// davade/qo3d/qoscenewrite.h, under the tests' short names).
#pragma once

#include "davade/qo3d/qoscenedesc.h"
#include "davade/qo3d/qosceneformat.h"
#include "davade/qo3d/qoscenewrite.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace scene_test {

template <class T>
void Push(QoArray<T>& a, const T& v) {
    QoSceneDescPush(a, v);
}

inline uint32_t AddName(QoSceneDesc& d, const char* name) { return QoSceneDescAddName(d, name); }

inline std::vector<uint8_t> WriteScene(QoSceneDesc& d) { return QoSceneWriteBody(d); }

inline std::vector<uint8_t> WriteSceneFile(QoSceneDesc& d, const std::vector<uint8_t>& textures) {
    return QoSceneWriteFile(d, textures);
}

}  // namespace scene_test
