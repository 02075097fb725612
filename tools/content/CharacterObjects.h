// The character system's object files of a character (its anim set and its
// definition) and the character project, written through the character
// system's own classes, as the editor writes them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace content {

struct CharacterDesc;

// The character system with its pools and classes, set up for the writing of
// one character's files and let go of again when the session ends. The tool
// is the only user: the session takes over the framework's pool and the
// character system's globals while it lasts, so only one lives at a time.
class CharacterObjectSession {
public:
    CharacterObjectSession();
    ~CharacterObjectSession();
    CharacterObjectSession(const CharacterObjectSession&) = delete;
    CharacterObjectSession& operator=(const CharacterObjectSession&) = delete;

    // False when the character system could not be set up (no memory).
    bool Ok() const;
    // Every object the classes list now, as one object file; empty when it
    // could not be written.
    std::vector<uint8_t> Write();

private:
    struct State;
    std::unique_ptr<State> state;
};

struct CharacterObjectFiles {
    std::vector<uint8_t> animSet;     // "<Name>_default": one entry per animation
    std::vector<uint8_t> definition;  // "<Name>": model and the reference to its set
};

// False with the reason when the character system refuses (no memory). The
// objects made are deleted again before it returns. A character drawn with
// another's model (CharacterDesc::model) gets only its definition, naming
// that model and that character's set.
bool MakeCharacterObjectFiles(CharacterObjectSession& session, const CharacterDesc& d,
                              CharacterObjectFiles* out, std::string* reason);

// The project listing every definition ("chars/.../<Name>.cd") and anim set
// ("chars/.../<Name>.as") among the paths, in path order, each by its file
// name without the ending and its path below "chars/".
bool MakeCharacterProject(CharacterObjectSession& session, const std::vector<std::string>& paths,
                          std::vector<uint8_t>* out, std::string* reason);

}  // namespace content
