// The character system's object files of a character (its anim set and its
// definition) and the character project, written through the character
// system's own classes, as the editor writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct CharacterDesc;

struct CharacterObjectFiles {
    std::vector<uint8_t> animSet;     // "<Name>_default": one entry per animation
    std::vector<uint8_t> definition;  // "<Name>": model and the reference to its set
};

// False with the reason when the character system refuses (no memory).
bool MakeCharacterObjectFiles(const CharacterDesc& d, CharacterObjectFiles* out,
                              std::string* reason);

// The project listing every definition ("chars/.../<Name>.cd") and anim set
// ("chars/.../<Name>.as") among the paths, in path order, each by its file
// name without the ending and its path below "chars/".
bool MakeCharacterProject(const std::vector<std::string>& paths, std::vector<uint8_t>* out,
                          std::string* reason);

}  // namespace content
