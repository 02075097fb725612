// Bytes of hand-made level-editor files: little-endian numbers, strings with
// their length, chunks with their size and tag, class descriptions.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace led_bytes {

template <class T>
std::string Raw(const T& value) {
    std::string out(sizeof value, '\0');
    std::memcpy(out.data(), &value, sizeof value);
    return out;
}
inline std::string U8(uint8_t v) { return Raw(v); }
inline std::string I16(int16_t v) { return Raw(v); }
inline std::string I32(int32_t v) { return Raw(v); }
inline std::string F32(float v) { return Raw(v); }
// A string: its length with the terminator, then the characters and zero.
inline std::string Str(const std::string& s) {
    return I32(int32_t(s.size() + 1)) + s + std::string(1, '\0');
}
// A chunk: its size from its start, its tag, its body.
inline std::string Chunk(const std::string& tag, const std::string& body) {
    const std::string head = Str(tag);
    return I32(int32_t(4 + head.size() + body.size())) + head + body;
}
// A file of the version: the "StreamInfo" chunk, then the body.
inline std::string File(int32_t version, const std::string& body) {
    return Chunk("StreamInfo", I32(version)) + body;
}
// A property descriptor: type index, name, offset, count, flags.
inline std::string Descriptor(int32_t type, const char* name, int32_t offset, int32_t count,
                              uint32_t flags) {
    return I32(type) + Str(name) + I32(offset) + I32(count) + I32(int32_t(flags));
}
// The "Editors" section holding the class editor's chunk.
inline std::string ClassEditorSection(const std::string& body) {
    return Chunk("Editors", I32(1) + Chunk("Class Editor", body));
}

}  // namespace led_bytes
