// Words of a shader's constant table as one sorted, space-separated line, so
// a program's table compares with the names a test expects in any order.
#pragma once

#include <set>
#include <sstream>
#include <string>

namespace shader_words {

// The words joined in their set's order.
inline std::string Join(const std::set<std::string>& words) {
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// The space-separated words sorted (and each kept once).
inline std::string Sorted(const std::string& words) {
    std::istringstream in(words);
    std::set<std::string> set;
    for (std::string w; in >> w;)
        set.insert(w);
    return Join(set);
}

}  // namespace shader_words
