// The scene file writer: the content tools and the tests fill a scene
// description in code and write it as the bytes the scene reader takes back
// (qosceneread.h, qosceneload.h). Both walk the fields through the one
// visitor of qosceneformat.h.
#pragma once

#include "davade/qo3d/qoscenedesc.h"

#include <cstdint>
#include <vector>

// Appends v to a description array.
template <class T>
void QoSceneDescPush(QoArray<T>& a, const T& v) {
    a.Grow(a.Count());
    a[a.Count() - 1] = v;
}

// Adds a name to the description's name table (offset 0 stays the empty
// name); its offset.
uint32_t QoSceneDescAddName(QoSceneDesc& d, const char* name);

// The body of a scene file holding the description.
std::vector<uint8_t> QoSceneWriteBody(QoSceneDesc& d);

// A whole scene file: the body's length, the body, the trailing word of
// files of version 6 and below, then `textures` (the DDS data of the
// texture-set entries, in entry order).
std::vector<uint8_t> QoSceneWriteFile(QoSceneDesc& d, const std::vector<uint8_t>& textures);
