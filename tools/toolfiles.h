// Whole-file reading and writing for the build tools (tools/shadercomp,
// tools/shadertexts).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The file's bytes into `text`; false when it cannot be opened.
inline bool toolRead(const std::filesystem::path& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

// Writes `text` to `path` unless the file already holds it (so that the
// build sees no change); false when it cannot be written.
inline bool toolWriteIfChanged(const std::filesystem::path& path, const std::string& text) {
    std::string old;
    if (toolRead(path, &old) && old == text)
        return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return bool(out);
}
