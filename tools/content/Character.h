// The "character" block kind of the content tool: a jointed figure (its
// skeleton, bind pose and one skinned mesh of a box per joint), its
// animations made by code, its anim set and definition object files, and the
// character project that lists them.
//
//     begin character Wren
//       folder wren                  # below chars/
//       joint <name> <parent|-> <ox> <oy> <oz> <cx> <cy> <cz> <sx> <sy> <sz>
//       colour 0.9 0.6 0.2 head hand_l hand_r   # of joints described above
//       anim <idle|walk|run|jump|fall|land> <frames>
//       anim QUENNA_Walk_Left 40 10 0 20 30   # a table anim, its key frames
//       layer 1 upperarm_r forearm_r          # those joints' boxes in layer 1
//       locator 1 right_hand hand_r 0 -0.08 0   # number, name, joint, offset
//       hat wren_hat 0.26 0.08 0.26 0.2 0.5 0.3     # name, size, colour
//     end
//
//     begin character Wren_Custom
//       folder wren
//       model Wren                   # drawn with Wren's model and animations
//     end
//
// A joint hangs at offset (ox, oy, oz) from its parent ("-": the root, from
// the model's origin); its box is centred at (cx, cy, cz) from the joint and
// is sx x sy x sz large. Joints come parents first. The animations are made
// by code for the joint names of a figure (pelvis, spine, chest, neck, head,
// upperarm/forearm/hand and thigh/shin/foot with _l and _r); a joint a
// motion does not know keeps its bind pose. A locator is a numbered point of
// the model (0 to 49, the numbers the character definition's locator
// keywords give) at an offset from a joint ("-": from the model's origin),
// which follows the joint as it moves. A character with "model" has no
// figure of its own: it is drawn with the model and animations of a
// character of the same folder built before it, and only its definition is
// written. A "hat" is a box of its own colour, its base on the point it is
// worn at, written as a scene of one model of its name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/Content.h"

namespace content {

bool BuildCharacter(const Block& block, Files& files, Error* error);

// What a character block describes, read and checked.
struct CharacterJoint {
    std::string name;
    int32_t parent = -1;
    float offset[3] = {};
    float boxCentre[3] = {};
    float boxSize[3] = {};
    uint32_t colour = 0xFFC0C0C0u;  // 0xAARRGGBB
    int32_t layer = 0;              // the model layer its box is drawn in
};
struct CharacterAnim {
    std::string name;  // one of the motions the tool makes
    int32_t frames = 0;
    // The game's facts of the animation: one of the idles a standing
    // character plays now and then, and how many times it plays before the
    // idle cycle goes on (0: the cycle's own wait).
    bool idle = false;
    int32_t minCycles = 0;
    int32_t maxCycles = 0;
    // An anim of the game's anim-name table that no motion of the tool
    // names: made by code as a plain sway.
    bool table = false;
    // Its four marked frames (hit, end, breakout, settle; 0 none).
    int32_t keyFrames[4] = {};
};
// A numbered locator: its number (0 to 49), its name, the joint it hangs
// from (-1: the model's origin) and its offset from that joint.
struct CharacterLocator {
    int32_t number = 0;
    std::string name;
    int32_t joint = -1;
    float offset[3] = {};
};
// The hat a character wears: a box of its size whose base sits on the
// point it is worn at, of one colour (0xAARRGGBB), found by its name.
struct CharacterHat {
    std::string name;  // empty: none
    float size[3] = {};
    uint32_t colour = 0;
};
struct CharacterDesc {
    std::string name;
    std::string folder;
    std::vector<CharacterJoint> joints;
    std::vector<CharacterAnim> anims;
    std::vector<CharacterLocator> locators;
    std::string model;  // the character whose model it is drawn with; empty: its own
    CharacterHat hat;
};

// Reads the block; false with the line and reason on a bad one.
bool ReadCharacter(const Block& block, CharacterDesc* desc, Error* error);

// The motions the tool makes, by name ("idle", "walk", ..., and "idle2", a
// look round that a standing character plays now and then).
const std::vector<std::string>& CharacterMotionNames();
// Whether the motion cycles (idle, walk, run, fall) or plays once (jump,
// land).
bool CharacterMotionLoops(const std::string& motion);
// The forward speed (metres a second) the game moves a character at while
// it plays the motion: the wall shuffle's sidles 0.5, the others 0 (their
// speed is the game's).
float CharacterMotionSpeed(const std::string& motion);

// The files of a character, below the data folder (forward slashes).
std::string CharacterModelPath(const CharacterDesc& d);  // chars/<folder>/<Name><model ending>
// An animation's member name in its set's archives, and the archives:
// chars/<folder>/<Name>_default.pak (read when game data comes from
// archives) and the same with the platform's animation-kind ending.
std::string CharacterAnimMember(const CharacterDesc& d, const CharacterAnim& a);
std::vector<std::string> CharacterAnimArchivePaths(const CharacterDesc& d);
// The pak kind of this platform's animations (bit 1: "PS3 AN3").
constexpr int32_t kCharacterAnimPakKind = 1;
std::string CharacterSetPath(const CharacterDesc& d);  // chars/<folder>/<Name>_default.as
std::string CharacterDefPath(const CharacterDesc& d);  // chars/<folder>/<Name>.cd
// The hat's scene: chars/super_characters/hat/<hat name>.gsc, the hat
// models the game finds by the definitions' "super_hat_obj" names.
std::string CharacterHatPath(const CharacterDesc& d);
// The character projects the game reads, one per game variant.
extern const char* const kCharacterProjectPaths[2];

// The parts of a build, for the tests.
std::vector<uint8_t> CharacterModelFile(const CharacterDesc& d);
std::vector<uint8_t> CharacterAnimFile(const CharacterDesc& d, const CharacterAnim& a);
// The hat's scene file; false with the reason when it cannot be written.
bool CharacterHatFile(const CharacterDesc& d, std::vector<uint8_t>* out, Error* error);

}  // namespace content
