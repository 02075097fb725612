/*
 * Turns a character block into the files of a simple figure made of boxes. The block is first read
 * and checked into one description, and everything after that works from the description alone:
 * the skinned model, the sampled motions packed in an archive, an optional hat scene, and the
 * object files. Joints are held parent before child, and a joint's index serves as its bone number
 * throughout. A character may instead borrow the model of one built earlier in the same folder.
 * The projects are rewritten after each character, so the order of blocks matters.
 */
#include "tools/content/Character.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "davade/anim/qoanim.h"
#include "davade/anim/qoanimwrite.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedesc.h"
#include "davade/qo3d/qoscenewrite.h"
#include "davade/qofile/qoext.h"
#include "davade/qofile/qopakdir.h"
#include "davade/qofile/qopakwrite.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "game/characters/CharAnimTable.h"
#include "tools/content/Builders.h"
#include "tools/content/CharacterObjects.h"
#include "tools/content/SceneBoxes.h"

namespace content {

// Both paths receive the same project bytes.
const char* const kCharacterProjectPaths[2] = {"chars/tavi2.apj", "chars/zubo.apj"};

namespace {

constexpr float kCharPi = 3.14159265358979f;

// A number within the figure's reach (metres, radians, colour parts).
bool CharNumber(const std::string& word, float* out) {
    // The limit of a million also keeps the later casts to int32_t in range.
    double v;
    if (!ParseNumber(word, &v) || std::fabs(v) > 1e6)
        return false;
    *out = float(v);
    return true;
}

// Accepts a null error, in which case only the false result tells of the failure.
bool CharFail(const Where& at, const std::string& reason, Error* error) {
    if (error)
        *error = {at, reason};
    return false;
}

// A file or folder name: letters, digits and '_' only.
bool CharPlainName(const std::string& s) {
    // These names become parts of file paths, so an empty name, a dot or a slash is refused here.
    if (s.empty() || s.size() > 40)
        return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return true;
}

std::string CharEnding(int32_t fileType) {
    // The extension table is shared by the whole program. It is filled on the first use, when its
    // count is still 0, and must be filled before the look-up below.
    if (g_qoExtTable.count == 0)
        QoExtTableBuildPlain();
    char ending[32];
    QoFileTypeExtension(ending, int32_t(sizeof ending), fileType, kQoExtPlatformPc);
    return ending;
}

}  // namespace

// The motions that can be asked for without key frames. A new name also needs a branch in
// CharMotionOf, or it silently gets the landing motion, and a place in CharacterMotionLoops if it
// repeats. The error text in ReadCharacter spells the list out again.
const std::vector<std::string>& CharacterMotionNames() {
    static const std::vector<std::string> names = {"idle",
                                                   "walk",
                                                   "run",
                                                   "jump",
                                                   "fall",
                                                   "land",
                                                   "idle2",
                                                   "build",
                                                   "spade_dig",
                                                   "ledge_idle",
                                                   "ledge_left",
                                                   "ledge_right",
                                                   "wallshuffle_idle",
                                                   "wallshuffle_left",
                                                   "wallshuffle_right",
                                                   "pickup_hat"};
    return names;
}

// Decides how CharacterAnimFile spaces its samples. The motions left out, which are jump, land,
// idle2 and pickup_hat, run once from start to end.
bool CharacterMotionLoops(const std::string& motion) {
    return motion == "idle" || motion == "walk" || motion == "run" || motion == "fall" ||
           motion == "build" || motion == "spade_dig" || motion == "ledge_idle" ||
           motion == "ledge_left" || motion == "ledge_right" || motion == "wallshuffle_idle" ||
           motion == "wallshuffle_left" || motion == "wallshuffle_right";
}

// Only the two sideways wall motions have a speed; the ledge motions give 0 like the rest.
float CharacterMotionSpeed(const std::string& motion) {
    return motion == "wallshuffle_left" || motion == "wallshuffle_right" ? 0.5f : 0.0f;
}

// Reads the lines in one pass, so a joint must be described before a line that names it. The
// description is cleared first, and after a failure it holds whatever was read up to the bad line.
bool ReadCharacter(const Block& block, CharacterDesc* d, Error* error) {
    *d = {};
    d->name = block.name;
    if (!CharPlainName(block.name))
        return CharFail(block.at, "a character's name is letters, digits and '_'", error);
    // The two numbers are the fewest and the most words a line may have. The code below indexes
    // the words without checking their count, so a lower minimum here needs a new check there.
    static constexpr KeywordRule kRules[] = {
        {"folder", 1, 1, false, false},      {"joint", 11, 11, false, true},
        {"colour", 4, 4 + 250, false, true}, {"anim", 2, 6, false, true},
        {"model", 1, 1, false, false},       {"locator", 6, 6, false, true},
        {"hat", 7, 7, false, false},         {"layer", 2, 2 + 250, false, true},
    };
    if (!CheckLines(block, kRules, std::size(kRules), error))
        return false;
    // Joint names to their indices. A joint is entered only once it is complete, so a parent's
    // index is always below its child's; CharModelPlaces relies on that order.
    std::map<std::string, int32_t> jointOf;
    for (const Line& line : block.lines) {
        const size_t n = line.words.size();
        if (line.keyword == "folder") {
            if (!CharPlainName(line.words[0]))
                return CharFail(line.at, "a folder name is letters, digits and '_'", error);
            d->folder = line.words[0];
        } else if (line.keyword == "joint") {
            CharacterJoint j;
            j.name = line.words[0];
            if (!CharPlainName(j.name))
                return CharFail(line.at, "a joint name is letters, digits and '_'", error);
            if (jointOf.count(j.name))
                return CharFail(line.at, "the joint \"" + j.name + "\" is already described",
                                error);
            // "-" makes a root by leaving the parent at its default. Nothing limits a character to
            // one root.
            if (line.words[1] != "-") {
                auto parent = jointOf.find(line.words[1]);
                if (parent == jointOf.end())
                    return CharFail(line.at,
                                    "the parent \"" + line.words[1] +
                                        "\" is not a joint described before this one",
                                    error);
                j.parent = parent->second;
            }
            float v[9];
            // The nine numbers are three triples: the offset from the parent, the box centre
            // relative to the joint, and the box size.
            if (!ReadNumbers(line, 2, 9, v, error))
                return false;
            // Within the 10000 m a level reaches, so chained joints stay finite.
            for (int i = 0; i < 3; ++i) {
                j.offset[i] = v[i];
                j.boxCentre[i] = v[3 + i];
                j.boxSize[i] = v[6 + i];
                // Written as a negated comparison so that a NaN fails as well as zero and negative
                // sizes.
                if (!(v[6 + i] > 0.0f))
                    return CharFail(line.at, "a box size is above 0", error);
                if (v[6 + i] > 10000.0f)
                    return CharFail(line.at, "a box size is at most 10000 m", error);
                if (std::fabs(v[i]) > 10000.0f || std::fabs(v[3 + i]) > 10000.0f)
                    return CharFail(line.at, "a joint's offset and box centre are within 10000 m",
                                    error);
            }
            // The limit keeps joint indices within a byte and clear of 255, which the model file
            // uses for "none". It also holds the vertex count to 250 * 24 = 6000, well inside
            // 16-bit indices.
            if (d->joints.size() >= 250)
                return CharFail(line.at, "a character has at most 250 joints", error);
            // The index is taken before the joint is appended, so it is the place the joint is
            // about to fill.
            jointOf[j.name] = int32_t(d->joints.size());
            d->joints.push_back(j);
        } else if (line.keyword == "colour") {
            // Packs opaque alpha on top, then red, green and blue downwards: 1 0.5 0 becomes
            // 0xFFFF8000, since 127.5 rounds up to 128.
            uint32_t c = 0xFF000000u;
            for (int i = 0; i < 3; ++i) {
                float v;
                if (!CharNumber(line.words[size_t(i)], &v) || v < 0.0f || v > 1.0f)
                    return CharFail(line.at, "a colour component is a number from 0 to 1", error);
                c |= uint32_t(std::lround(v * 255.0f)) << (16 - 8 * i);
            }
            for (size_t w = 3; w < n; ++w) {
                auto j = jointOf.find(line.words[w]);
                if (j == jointOf.end())
                    return CharFail(line.at,
                                    "\"" + line.words[w] + "\" is not a joint described before",
                                    error);
                // A joint named by several colour lines keeps the last one.
                d->joints[size_t(j->second)].colour = c;
            }
        } else if (line.keyword == "anim") {
            CharacterAnim a;
            a.name = line.words[0];
            // Six words alone do not prove key frames. "walk 30 idle cycles 1 3" also has six, but
            // its third word is no number, so it is read as options further down.
            const auto& motions = CharacterMotionNames();
            // Four numbers after the frames: the anim's key frames.
            bool keyed = n == 6;
            for (size_t w = 2; keyed && w < n; ++w) {
                float k;
                keyed = CharNumber(line.words[w], &k);
            }
            // A name outside the tool's own motions is accepted only if the game's table knows it
            // and all four key frames are given. It is then marked as a table anim, which changes
            // how it is sampled.
            if (std::find(motions.begin(), motions.end(), a.name) == motions.end()) {
                if (!CharPlainName(a.name) || CharAnimTable_Find(a.name.c_str()) < 0 || !keyed)
                    return CharFail(line.at,
                                    "\"" + a.name +
                                        "\" is not a motion the tool makes (idle, walk, run, jump, "
                                        "fall, land, idle2, build, spade_dig, ledge_idle, "
                                        "ledge_left, ledge_right, wallshuffle_idle, "
                                        "wallshuffle_left, wallshuffle_right, pickup_hat), nor an "
                                        "anim of the game's table given with its four key frames",
                                    error);
                a.table = true;
            }
            // The name becomes the member's file name in the archive, so each may appear once.
            for (const CharacterAnim& b : d->anims)
                if (b.name == a.name)
                    return CharFail(line.at, "the animation \"" + a.name + "\" is already listed",
                                    error);
            float frames;
            // At least 2 frames are needed because a motion that runs once is divided over frames
            // - 1 steps.
            if (!CharNumber(line.words[1], &frames) || frames != std::floor(frames) ||
                frames < 2.0f || frames > 1000.0f)
                return CharFail(line.at, "a frame count is a whole number from 2 to 1000", error);
            a.frames = int32_t(frames);
            if (keyed) {
                for (int32_t k = 0; k < 4; ++k) {
                    // The result of the parse can be ignored here: the keyed test above has
                    // already read these same words as numbers.
                    float v;
                    CharNumber(line.words[size_t(2 + k)], &v);
                    // Both limits apply: with 300 frames a key may go up to 255, with 30 frames up
                    // to 30.
                    if (v != std::floor(v) || v < 0.0f || v > frames || v > 255.0f)
                        return CharFail(line.at,
                                        "a key frame is a whole number from 0 to the frame count "
                                        "(at most 255)",
                                        error);
                    a.keyFrames[k] = int32_t(v);
                }
            }
            // Then, in any order: "idle", "cycles <min> <max>".
            for (size_t w = keyed ? n : 2; w < n; ++w) {
                if (line.words[w] == "idle" && !a.idle) {
                    // A minimum of 0 means that "cycles" has not been seen yet, which works
                    // because an accepted minimum is at least 1. The index test makes sure that
                    // both numbers exist before they are read.
                    a.idle = true;
                } else if (line.words[w] == "cycles" && a.minCycles == 0 && w + 2 < n) {
                    float lo, hi;
                    if (!CharNumber(line.words[w + 1], &lo) ||
                        !CharNumber(line.words[w + 2], &hi) || lo != std::floor(lo) ||
                        hi != std::floor(hi) || lo < 1.0f || hi < lo || hi > 255.0f)
                        return CharFail(line.at,
                                        "\"cycles\" takes two whole numbers from 1 to 255, the "
                                        "first not above the second",
                                        error);
                    a.minCycles = int32_t(lo);
                    a.maxCycles = int32_t(hi);
                    // Steps over the two numbers; the loop's own increment steps over the keyword.
                    w += 2;
                } else {
                    return CharFail(line.at,
                                    "\"" + line.words[w] +
                                        "\" after an animation's frames: \"idle\" and \"cycles "
                                        "<min> <max>\" once each",
                                    error);
                }
            }
            d->anims.push_back(a);
        } else if (line.keyword == "layer") {
            // Layer 0 is kept for the joints that no layer line names, so it can't be asked for.
            float bit;
            if (!CharNumber(line.words[0], &bit) || bit != std::floor(bit) || bit < 1.0f ||
                bit > 31.0f)
                return CharFail(line.at, "a layer is a whole number from 1 to 31", error);
            for (size_t w = 1; w < n; ++w) {
                auto j = jointOf.find(line.words[w]);
                if (j == jointOf.end())
                    return CharFail(line.at,
                                    "\"" + line.words[w] + "\" is not a joint described before",
                                    error);
                CharacterJoint& joint = d->joints[size_t(j->second)];
                // A joint's box is drawn in one layer, so a second mention is refused, even within
                // the same line.
                if (joint.layer != 0)
                    return CharFail(line.at,
                                    "the joint \"" + line.words[w] + "\" is already in a layer",
                                    error);
                joint.layer = int32_t(bit);
            }
        } else if (line.keyword == "locator") {
            CharacterLocator l;
            float number;
            if (!CharNumber(line.words[0], &number) || number != std::floor(number) ||
                number < 0.0f || number > 49.0f)
                return CharFail(line.at, "a locator number is a whole number from 0 to 49", error);
            l.number = int32_t(number);
            l.name = line.words[1];
            if (!CharPlainName(l.name))
                return CharFail(line.at, "a locator name is letters, digits and '_'", error);
            // Numbers and names must both be unique: the number is the locator's place in the
            // model's tables, and the name becomes a special of the scene.
            for (const CharacterLocator& m : d->locators) {
                if (m.number == l.number)
                    return CharFail(line.at,
                                    "the locator number " + line.words[0] + " is already given",
                                    error);
                if (m.name == l.name)
                    return CharFail(line.at, "the locator \"" + l.name + "\" is already given",
                                    error);
            }
            // "-" hangs the locator from the model's origin, and its offset is then a place in the
            // model.
            if (line.words[2] != "-") {
                auto joint = jointOf.find(line.words[2]);
                if (joint == jointOf.end())
                    return CharFail(line.at,
                                    "\"" + line.words[2] + "\" is not a joint described before",
                                    error);
                l.joint = joint->second;
            }
            if (!ReadNumbers(line, 3, 3, l.offset, error))
                return false;
            for (float v : l.offset)
                if (std::fabs(v) > 10000.0f)
                    return CharFail(line.at, "a locator's offset is within 10000 m", error);
            d->locators.push_back(l);
        } else if (line.keyword == "model") {
            // Only the name is checked here. Whether that character has a model is known to
            // BuildCharacter, which sees the files made so far.
            if (!CharPlainName(line.words[0]) || line.words[0] == block.name)
                return CharFail(line.at, "a model is another character's name", error);
            d->model = line.words[0];
        } else if (line.keyword == "hat") {
            // Found by the game's special look-up: a plain name that fits its
            // 31 characters.
            if (!CharPlainName(line.words[0]) || line.words[0].size() > 31)
                return CharFail(
                    line.at, "a hat's name is letters, digits and '_', at most 31 of them", error);
            d->hat.name = line.words[0];
            float v[6];
            if (!ReadNumbers(line, 1, 6, v, error))
                return false;
            // Again negated so that a NaN size is refused.
            for (int i = 0; i < 3; ++i) {
                if (!(v[i] > 0.0f) || v[i] > 10.0f)
                    return CharFail(line.at, "a hat's size is from above 0 to 10 m", error);
                d->hat.size[i] = v[i];
            }
            // Packed in the same order as a joint's colour, which CharacterHatFile depends on when
            // it takes the channels apart.
            uint32_t c = 0xFF000000u;
            for (int i = 0; i < 3; ++i) {
                if (v[3 + i] < 0.0f || v[3 + i] > 1.0f)
                    return CharFail(line.at, "a colour component is a number from 0 to 1", error);
                c |= uint32_t(std::lround(v[3 + i] * 255.0f)) << (16 - 8 * i);
            }
            d->hat.colour = c;
        }
    }
    // These checks wait for the end of the loop because the folder and model lines may stand
    // anywhere in the block.
    if (d->folder.empty())
        return CharFail(block.at, "the character has no \"folder\"", error);
    // Colour and layer lines need no mention here: each must name at least one joint, so without
    // joints they have failed already.
    if (!d->model.empty() && (!d->joints.empty() || !d->anims.empty() || !d->locators.empty()))
        return CharFail(
            block.at, "a character drawn with another's model has no joints or anims, nor locators",
            error);
    if (d->model.empty() && d->joints.empty())
        return CharFail(block.at, "the character has no joints", error);
    return true;
}

std::string CharacterModelPath(const CharacterDesc& d) {
    return "chars/" + d.folder + "/" + d.name + CharEnding(kQoFileTypeModel);
}
std::string CharacterAnimMember(const CharacterDesc& d, const CharacterAnim& a) {
    return d.name + "_" + a.name + CharEnding(kQoFileTypeAnimation);
}
// The two names under which the same archive is stored: the set's single archive and the one for
// its kind of animation.
std::vector<std::string> CharacterAnimArchivePaths(const CharacterDesc& d) {
    const std::string set = "chars/" + d.folder + "/" + d.name + "_default";
    return {set + ".pak", set + kCharAnimPakKinds[kCharacterAnimPakKind].suffix};
}
std::string CharacterSetPath(const CharacterDesc& d) {
    return "chars/" + d.folder + "/" + d.name + "_default.as";
}
std::string CharacterDefPath(const CharacterDesc& d) {
    return "chars/" + d.folder + "/" + d.name + ".cd";
}
std::string CharacterHatPath(const CharacterDesc& d) {
    return "chars/super_characters/hat/" + d.hat.name + ".gsc";
}

// The hat is a single textured box. Its texture is built into a local file set, so it reaches the
// scene writer but is not added to the caller's files.
bool CharacterHatFile(const CharacterDesc& d, std::vector<uint8_t>* out, Error* error) {
    // Its texture: the colour fading to two thirds of it, made where only the
    // scene sees it.
    Files own;
    Block texture{{}, "texture", d.hat.name, {}};
    std::vector<std::string> colours;
    // Gives six numbers, red, green and blue at full strength and then at two thirds: a channel of
    // 255 yields 255 and 170.
    for (const float share : {1.0f, 2.0f / 3.0f})
        for (int shift : {16, 8, 0})
            colours.push_back(
                std::to_string(std::lround(float((d.hat.colour >> shift) & 0xFFu) * share)));
    // A texture block made by hand, so that the hat goes through the same builder as a written
    // one. Its lines have no position in a source, and BuildCharacter fills one in if this fails.
    texture.lines = {
        {{}, "pattern", {"gradient"}}, {{}, "size", {"8", "8"}}, {{}, "colours", colours}};
    if (!BuildTexture(texture, own, error))
        return false;
    // Raised by half its height so that the bottom of the box lies at y = 0.
    SceneBox box{d.hat.name,
                 {0.0f, d.hat.size[1] * 0.5f, 0.0f},
                 {d.hat.size[0], d.hat.size[1], d.hat.size[2]},
                 d.hat.name};
    return WriteBoxScene({box}, own, {}, out, error);
}

// ---- The model ---------------------------------------------------------------

namespace {

// A vertex of the skinned mesh: position, normal, colour, two blend weights
// and four packed blend indices (palette entries).
struct CharVertex {
    float pos[3];
    float normal[3];
    uint32_t colour;
    float weights[2];
    uint8_t bones[4];
};
// The vertices are copied into the file as raw bytes, so the struct must have no padding: 12 + 12
// + 4 + 8 + 4 = 40.
static_assert(sizeof(CharVertex) == 40);
// These flags describe the same five fields as CharVertex; change them together.
constexpr uint32_t kCharVertexFormat = kQoVtxFmtPosition | kQoVtxFmtNormal | kQoVtxFmtColour0 |
                                       kQoVtxFmtBlendWeights | kQoVtxFmtBlendIndicesPacked;

// Each joint's place in the model (the sum of the offsets down to it).
std::vector<std::array<float, 3>> CharModelPlaces(const CharacterDesc& d) {
    // One forward pass is enough because parents come first. Offsets simply add up, as joints have
    // no turn at rest: a child 0.5 above a root at height 1 lies at 1.5.
    std::vector<std::array<float, 3>> at(d.joints.size());
    for (size_t i = 0; i < d.joints.size(); ++i) {
        const CharacterJoint& j = d.joints[i];
        for (int k = 0; k < 3; ++k)
            at[i][size_t(k)] =
                j.offset[k] + (j.parent >= 0 ? at[size_t(j.parent)][size_t(k)] : 0.0f);
    }
    return at;
}

// A face's colour, shaded by where it points as the level's faces are, so
// the figure reads without lights: tops brightest, undersides darkest. The
// shaders double a vertex colour, so it is stored at half.
uint32_t CharFaceColour(uint32_t colour, int axis, int sign) {
    // A full channel of 255 is stored as 128 on top, 70 underneath, 102 on the x sides and 89 on
    // the z sides. Alpha is neither shaded nor halved.
    const float shade = axis == 1 ? (sign > 0 ? 1.0f : 0.55f) : axis == 0 ? 0.8f : 0.7f;
    uint32_t out = colour & 0xFF000000u;
    for (int shift : {0, 8, 16})
        out |= uint32_t(std::lround(float((colour >> shift) & 0xFFu) * shade * 0.5f)) << shift;
    return out;
}

// Adds 24 vertices and 36 indices for one joint. Corners are not shared between faces, because
// each face has its own normal and colour.
void CharAddBox(const CharacterJoint& j, const std::array<float, 3>& place, uint8_t bone,
                std::vector<CharVertex>& vertices, std::vector<uint16_t>& indices) {
    // Six faces: normal axis and sign; the four corners go round the face so
    // that they face outwards.
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            // The two axes across the face follow the normal's in cyclic order, so axis 1 (y) uses
            // z and x.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const uint16_t first = uint16_t(vertices.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int c = 0; c < 4; ++c) {
                CharVertex x{};
                float local[3];
                local[axis] = float(sign);
                // Mirroring this axis with the sign reverses the order of the corners on the
                // negative faces. Without it those three faces would point inwards.
                local[u] = corners[c][0] * float(sign);
                local[v] = corners[c][1];
                for (int k = 0; k < 3; ++k) {
                    // The corner runs from -1 to 1, so half the size scales it: a box 0.2 wide
                    // reaches 0.1 to either side of its centre.
                    x.pos[k] = place[size_t(k)] + j.boxCentre[k] + local[k] * j.boxSize[k] * 0.5f;
                    x.normal[k] = k == axis ? float(sign) : 0.0f;
                }
                x.colour = CharFaceColour(j.colour, axis, sign);
                // The whole weight goes to one bone, so each box moves rigidly with its joint.
                x.weights[0] = 1.0f;
                x.bones[0] = bone;
                vertices.push_back(x);
            }
            // Two triangles that share the diagonal from corner 0 to corner 2.
            for (uint16_t k : {0, 1, 2, 0, 2, 3})
                indices.push_back(uint16_t(first + k));
        }
}

// The model's locators, one per number up to the highest given (a number
// not given hangs from the origin and has no special), each given one a
// special of its name, and the number table; the locator count.
uint32_t CharModelLocators(const CharacterDesc& d, const std::vector<std::array<float, 3>>& places,
                           QoSceneDesc& s) {
    // Starting at -1 makes a character without locators return 0 and add nothing. Numbers 0 and 3
    // alone produce four entries, with 1 and 2 as fillers.
    int32_t top = -1;
    for (const CharacterLocator& l : d.locators)
        top = std::max(top, l.number);
    for (int32_t n = 0; n <= top; ++n) {
        QoSceneLocatorDesc locator{};
        QoSceneCharLocatorDesc joint{};
        QoMtxSetIdentity(&locator.matrix);
        QoMtxSetIdentity(&joint.offset);
        // 255 means no joint here and no special below; both stay so for a number that was not
        // given.
        joint.joint = 255;
        uint8_t special = 255;
        for (const CharacterLocator& l : d.locators) {
            if (l.number != n)
                continue;
            const uint32_t name = QoSceneDescAddName(s, l.name.c_str());
            locator.name = name;
            // The offset is stored twice: relative to the joint, and as a place in the model,
            // which adds the joint's own place. Without a joint the two are the same.
            const QoVec offset = {l.offset[0], l.offset[1], l.offset[2]};
            QoVec at = offset;
            if (l.joint >= 0) {
                joint.joint = uint8_t(l.joint);
                const auto& place = places[size_t(l.joint)];
                at = {place[0] + offset.x, place[1] + offset.y, place[2] + offset.z};
            }
            QoMtxSetTrans(&joint.offset, &offset);
            QoMtxSetTrans(&locator.matrix, &at);
            // Taken before the push, the count is the index of the special about to be added. With
            // locator numbers up to 49 it stays well below 255.
            special = uint8_t(s.specials.Count());
            QoSceneDescPush(s.specials, QoSceneSpecialDesc{name, kQoSceneNone});
        }
        // All three tables grow by one entry in each round, so entry n of each one belongs to
        // locator n.
        QoSceneDescPush(s.locators, locator);
        QoSceneDescPush(s.charLocators, joint);
        QoSceneDescPush(s.locatorNumbers, special);
    }
    return uint32_t(top + 1);
}

}  // namespace

// Fills a scene description and writes it out as a file image. It expects a description accepted
// by ReadCharacter that has joints of its own.
std::vector<uint8_t> CharacterModelFile(const CharacterDesc& d) {
    QoSceneDesc s{};
    s.version = 7;
    s.animRate = 30.0f;
    const uint32_t name = QoSceneDescAddName(s, d.name.c_str());
    const auto places = CharModelPlaces(d);
    const uint32_t locatorCount = CharModelLocators(d, places, s);
    QoSceneDescPush(s.parts, QoScenePartDesc{name, 0, locatorCount, 0, 0, 0, 0});

    std::vector<CharVertex> vertices;
    std::vector<uint16_t> indices;
    // Starts inside out so that the first vertex replaces both corners. The limits on joints keep
    // every coordinate far below 1e9.
    QoVec lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
    // The boxes layer by layer: one mesh of each layer used (layer 0, the
    // joints of no layer, first), all over the one vertex list.
    int32_t topLayer = 0;
    for (const CharacterJoint& j : d.joints)
        topLayer = std::max(topLayer, j.layer);
    std::vector<std::pair<uint32_t, uint32_t>> layerIndices;  // first, count; count 0 unused
    for (int32_t layer = 0; layer <= topLayer; ++layer) {
        // The boxes of one layer are added in a row, so each layer is a single run of the index
        // list. Going through the joints once per layer is what groups them.
        const uint32_t first = uint32_t(indices.size());
        for (size_t i = 0; i < d.joints.size(); ++i)
            if (d.joints[i].layer == layer)
                CharAddBox(d.joints[i], places[i], uint8_t(i), vertices, indices);
        layerIndices.emplace_back(first, uint32_t(indices.size()) - first);
    }
    for (const CharVertex& v : vertices) {
        lo = {std::min(lo.x, v.pos[0]), std::min(lo.y, v.pos[1]), std::min(lo.z, v.pos[2])};
        hi = {std::max(hi.x, v.pos[0]), std::max(hi.y, v.pos[1]), std::max(hi.z, v.pos[2])};
    }
    // The bounds are those of the figure at rest; the motions are not taken into account.
    s.bounds[0] = lo;
    s.bounds[1] = hi;

    QoSceneMtlDesc mtl{};
    mtl.name = name;
    for (int32_t& t : mtl.textures)
        t = -1;
    for (float& c : mtl.colour)
        c = 1.0f;
    // Unlit, as the level's materials are: the game loads no lights yet.
    mtl.switches[3] = 1;
    QoSceneDescPush(s.materialDescs, mtl);
    QoSceneDescPush(s.materials, QoSceneMtlRefDesc{0, kQoSceneNone});

    std::vector<uint32_t> layerMesh;  // per layer its mesh, kQoSceneNone without boxes
    for (const auto& [first, count] : layerIndices) {
        // An unused layer gets no mesh, except layer 0, which gets one even with no indices. If
        // all joints are in layer 3, the list is a mesh, none, none, a mesh.
        if (count == 0 && !layerMesh.empty()) {
            layerMesh.push_back(kQoSceneNone);
            continue;
        }
        QoSceneMeshDesc mesh{};
        mesh.name = name;
        mesh.format = kCharVertexFormat;
        mesh.stride = sizeof(CharVertex);
        // Each mesh spans the full vertex list, and only its range of indices picks out the boxes
        // of its layer.
        mesh.vertexCount = uint32_t(vertices.size());
        mesh.vertexOffset = 0;
        mesh.indexCount = count;
        mesh.indexFirst = first;
        mesh.material = 0;
        mesh.kind = kQoGeomSkinned;
        mesh.boneFirst = 0;
        mesh.boneCount = uint32_t(d.joints.size());
        layerMesh.push_back(s.meshes.Count());
        QoSceneDescPush(s.meshes, mesh);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(vertices.data());
    for (size_t i = 0; i < vertices.size() * sizeof(CharVertex); ++i)
        QoSceneDescPush(s.vertexData, bytes[i]);
    for (uint16_t i : indices)
        QoSceneDescPush(s.indexData, i);
    // The bone palette maps each entry to itself, so the bone number that CharAddBox stores is the
    // joint's index.
    for (size_t i = 0; i < d.joints.size(); ++i)
        QoSceneDescPush(s.meshBones, uint8_t(i));

    QoSceneDescPush(s.charHeader, QoSceneCharHeaderDesc{0, 0, lo, hi});
    for (size_t i = 0; i < d.joints.size(); ++i) {
        const CharacterJoint& j = d.joints[i];
        QoSceneCharJointDesc joint{};
        const QoVec offset = {j.offset[0], j.offset[1], j.offset[2]};
        const QoVec place = {places[i][0], places[i][1], places[i][2]};
        // The bind matrix is relative to the parent, while the inverse bind undoes the whole way
        // from the model's origin. A child 0.5 above a root at height 1 gets 0.5 and -1.5.
        QoMtxSetTrans(&joint.bind, &offset);
        QoMtxSetTransNeg(&joint.inverseBind, &place);
        // 255 marks a root, which the limit of 250 joints keeps distinct from a real parent.
        joint.parent = j.parent < 0 ? uint8_t(255) : uint8_t(j.parent);
        joint.group = uint8_t(i);
        QoSceneDescPush(s.charJoints, joint);
        QoSceneDescPush(s.charJointToMatrix, uint8_t(i));
        // Rag dolls bind their bodies to the joints by these names.
        QoSceneDescPush(s.charJointNames, QoSceneDescAddName(s, j.name.c_str()));
    }
    // The one material takes no material slot: no mapping replaces it.
    QoSceneDescPush(s.charMaterialSlots, QoSceneCharMtlSlotDesc{0, 0});
    // A layer's number is its position in this list, so unused layers are pushed too; dropping
    // them would shift the later ones.
    for (uint32_t mesh : layerMesh)
        QoSceneDescPush(s.charLayers, QoSceneCharLayerDesc{mesh, kQoSceneNone});
    std::vector<uint8_t> file = QoSceneWriteFile(s, {});
    // The description's storage has to be released by hand, and only after the file's bytes have
    // been made from it.
    QoSceneDescFree(&s);
    return file;
}

// ---- The animations ----------------------------------------------------------

namespace {

// A joint's turn (radians about x, y, z) and, for the root, its lift at a
// point of the motion: phase p from 0 to 1 over the animation.
struct CharPose {
    float turn[3] = {};
    float lift = 0.0f;
};
using CharMotion = std::function<CharPose(const std::string& joint, float p)>;

// A sine over the phase: with one cycle a quarter of the way gives 1, with two cycles it is
// already back at 0. Whole cycles make the motion end where it began, which loops need.
float CharWave(float p, float cycles = 1.0f) { return std::sin(2.0f * kCharPi * cycles * p); }

// Left and right: the sign of a joint's side (+1 left, -1 right, 0 middle).
float CharSide(const std::string& joint) {
    // Only the last two characters count, so "thigh_l" is on the left. The length test leaves a
    // joint called just "_l" in the middle.
    if (joint.size() > 2 && joint.compare(joint.size() - 2, 2, "_l") == 0)
        return 1.0f;
    if (joint.size() > 2 && joint.compare(joint.size() - 2, 2, "_r") == 0)
        return -1.0f;
    return 0.0f;
}
// Matches the start of the name, so "thigh" covers both "thigh_l" and "thigh_r". A joint whose
// name fits none of the parts used below gets no movement.
bool CharIs(const std::string& joint, const char* part) {
    return joint.compare(0, std::strlen(part), part) == 0;
}

// A stride: legs and arms swing against each other, knees bend on the
// forward swing, the body bobs twice a cycle. `swing` in radians.
CharPose CharStride(const std::string& j, float p, float swing, float bob, float lean) {
    CharPose r;
    const float side = CharSide(j);
    // The side's sign puts the two legs half a cycle apart: in a walk, a quarter of the way
    // through, the left thigh is at 0.5 and the right at -0.5.
    const float w = CharWave(p) * side;
    if (CharIs(j, "thigh"))
        r.turn[0] = swing * w;
    else if (CharIs(j, "shin"))
        r.turn[0] = -swing * 1.2f * std::max(0.0f, -w);
    else if (CharIs(j, "upperarm"))
        r.turn[0] = -swing * 0.8f * w;
    else if (CharIs(j, "forearm"))
        r.turn[0] = swing * 0.6f + 0.1f;
    else if (CharIs(j, "chest"))
        r.turn[0] = lean, r.turn[1] = 0.15f * swing * CharWave(p);
    else if (CharIs(j, "pelvis"))
        r.lift = bob * std::fabs(CharWave(p));
    return r;
}

// A crouch of depth c (0 standing, 1 deep): hips drop, knees and hips bend.
CharPose CharCrouch(const std::string& j, float c) {
    // The turns of thigh, shin and foot add up to -1.0 + 1.8 - 0.8 = 0, so in a leg chained in
    // that order the foot stays level at any depth.
    CharPose r;
    if (CharIs(j, "thigh"))
        r.turn[0] = -1.0f * c;
    else if (CharIs(j, "shin"))
        r.turn[0] = 1.8f * c;
    else if (CharIs(j, "foot"))
        r.turn[0] = -0.8f * c;
    else if (CharIs(j, "chest"))
        r.turn[0] = 0.35f * c;
    else if (CharIs(j, "upperarm"))
        r.turn[0] = -0.6f * c;
    else if (CharIs(j, "pelvis"))
        r.lift = -0.3f * c;
    return r;
}

// Arms raised to the sides by `a` radians (each arm away from the body).
CharPose CharArmsUp(const std::string& j, float a, float flail) {
    CharPose r;
    if (CharIs(j, "upperarm"))
        r.turn[2] = CharSide(j) * a, r.turn[0] = flail;
    else if (CharIs(j, "forearm"))
        r.turn[2] = CharSide(j) * 0.3f;
    return r;
}

// Returns a function that gives one joint's pose at one phase. The names are tested in turn, and a
// name that matches none falls through to the landing at the end.
CharMotion CharMotionOf(const std::string& name) {
    if (name == "idle")
        return [](const std::string& j, float p) {
            CharPose r;
            if (CharIs(j, "chest"))
                r.turn[0] = 0.04f * CharWave(p);
            else if (CharIs(j, "head"))
                r.turn[0] = -0.03f * CharWave(p);
            else if (CharIs(j, "upperarm"))
                r.turn[2] = CharSide(j) * (0.08f + 0.03f * CharWave(p));
            else if (CharIs(j, "pelvis"))
                r.lift = 0.008f * CharWave(p);
            return r;
        };
    if (name == "walk")
        return [](const std::string& j, float p) { return CharStride(j, p, 0.5f, 0.03f, 0.05f); };
    if (name == "run")
        return [](const std::string& j, float p) { return CharStride(j, p, 0.95f, 0.07f, 0.25f); };
    if (name == "jump")
        // Crouch over the first 40 %, then stretch out with the arms up.
        return [](const std::string& j, float p) {
            if (p <= 0.4f)
                return CharCrouch(j, std::sin(kCharPi * 0.5f * p / 0.4f));
            // Grows from 0 at phase 0.4 to 1 at 0.7 and then holds, so the last part of the jump
            // is a steady stretched pose; phase 0.55 gives 0.5.
            const float e = std::min(1.0f, (p - 0.4f) / 0.3f);
            CharPose r = CharArmsUp(j, 2.4f * e, 0.0f);
            if (CharIs(j, "foot"))
                r.turn[0] = 0.5f * e;  // toes pointed
            if (CharIs(j, "pelvis"))
                r.lift = 0.05f * e;
            return r;
        };
    if (name == "fall")
        return [](const std::string& j, float p) {
            // Two whole flails of the arms for each loop, so the last frame still leads into the
            // first.
            CharPose r = CharArmsUp(j, 2.5f, 0.2f * CharWave(p, 2.0f));
            if (CharIs(j, "thigh"))
                r.turn[0] = -0.3f + 0.2f * CharWave(p) * CharSide(j);
            else if (CharIs(j, "shin"))
                r.turn[0] = 0.5f;
            return r;
        };
    if (name == "idle2")
        // A look round: the head and the chest turn to her left, then to her
        // right, and back; the arms stretch out a little on the way.
        return [](const std::string& j, float p) {
            CharPose r;
            const float look = CharWave(p);
            // Zero at both ends and 1 in the middle. Its square below makes the arms leave and
            // return to their resting angle gently.
            const float stretch = std::sin(kCharPi * p);
            if (CharIs(j, "head"))
                r.turn[1] = 0.7f * look;
            else if (CharIs(j, "chest"))
                r.turn[1] = 0.25f * look;
            else if (CharIs(j, "upperarm"))
                r.turn[2] = CharSide(j) * (0.08f + 0.35f * stretch * stretch);
            return r;
        };
    if (name == "build")
        // Crouched a little, both arms reaching forward and working up and
        // down in turn, as if setting pieces in place.
        return [](const std::string& j, float p) {
            // Starts from the crouch and replaces only the arms, so the bent legs, the lean and
            // the lowered hips stay as the crouch set them.
            CharPose r = CharCrouch(j, 0.3f);
            if (CharIs(j, "upperarm"))
                r.turn[0] = -1.2f + 0.35f * CharWave(p, 2.0f) * CharSide(j);
            else if (CharIs(j, "forearm"))
                r.turn[0] = -0.4f;
            return r;
        };
    if (name == "spade_dig")
        // A dig: bent over, both arms drive down and lift the spade again.
        return [](const std::string& j, float p) {
            CharPose r = CharCrouch(j, 0.4f);
            // Rises and falls once over the loop: the upper arms go from -0.6 to -1.2 and back.
            // The chest turn replaces the crouch's lean instead of adding to it.
            const float stroke = std::sin(kCharPi * p);
            if (CharIs(j, "upperarm"))
                r.turn[0] = -0.6f - 0.6f * stroke;
            else if (CharIs(j, "chest"))
                r.turn[0] = 0.3f * stroke;
            return r;
        };
    if (name == "ledge_idle" || name == "ledge_left" || name == "ledge_right") {
        // Hanging by both hands, the legs swaying; a shuffle moves the
        // arms in turn toward its side.
        const float side = name == "ledge_left" ? -1.0f : name == "ledge_right" ? 1.0f : 0.0f;
        // The side is captured by value because the returned function outlives this call. A side
        // of 0 is the idle, in which the arms hold still.
        return [side](const std::string& j, float p) {
            CharPose r = CharArmsUp(j, 2.9f, 0.0f);
            if (CharIs(j, "upperarm") && side != 0.0f)
                r.turn[2] += CharSide(j) * side * 0.2f * std::sin(2.0f * kCharPi * p);
            else if (CharIs(j, "thigh"))
                r.turn[0] = 0.1f * CharWave(p);
            return r;
        };
    }
    if (name == "wallshuffle_idle" || name == "wallshuffle_left" || name == "wallshuffle_right") {
        // Her back to a wall, the arms spread flat against it; a sidle
        // steps the legs apart and together toward its side.
        const float side = name == "wallshuffle_left"    ? -1.0f
                           : name == "wallshuffle_right" ? 1.0f
                                                         : 0.0f;
        return [side](const std::string& j, float p) {
            CharPose r = CharArmsUp(j, 0.9f, 0.3f);
            // The cut-off wave moves the thighs only in the first half of the loop and keeps them
            // at rest in the second.
            if (CharIs(j, "thigh") && side != 0.0f)
                r.turn[2] = CharSide(j) * side * 0.25f * std::max(0.0f, CharWave(p));
            else if (CharIs(j, "head"))
                r.turn[1] = 0.5f * side;
            return r;
        };
    }
    if (name == "pickup_hat")
        // Down to the hat and up again, the right arm reaching to the ground
        // and lifting the hat to her head.
        return [](const std::string& j, float p) {
            // Deepest halfway through. The second term of the right arm starts there too, so the
            // arm goes from -0.9 at half way to -1.2 at the end and stays raised.
            const float down = std::sin(kCharPi * p);
            CharPose r = CharCrouch(j, 0.6f * down);
            if (j == "upperarm_r")
                r.turn[0] = -0.9f * down - 2.4f * std::max(0.0f, p - 0.5f);
            else if (CharIs(j, "chest"))
                r.turn[0] = 0.4f * down;
            return r;
        };
    // land: deep at the start, standing again at the end.
    return [](const std::string& j, float p) { return CharCrouch(j, 1.0f - p * p * (3 - 2 * p)); };
}

}  // namespace

// Samples the motion at every frame for every joint and writes nine channels a joint: three for
// the place, three for the turn and three constant ones. The channel order is part of the format.
std::vector<uint8_t> CharacterAnimFile(const CharacterDesc& d, const CharacterAnim& a) {
    using namespace qoanimwrite;
    // A table anim sways as an idle does.
    const CharMotion motion = CharMotionOf(a.table ? "idle" : a.name);
    const bool loops = !a.table && CharacterMotionLoops(a.name);
    AnimWriter w;
    w.frames = uint16_t(a.frames);
    w.span = uint16_t(a.frames);
    for (const CharacterJoint& j : d.joints) {
        std::vector<float> turn[3], lift;
        for (int32_t f = 0; f < a.frames; ++f) {
            // A loop's last sample leads back into its first.
            const float p = float(f) / float(loops ? a.frames : a.frames - 1);
            const CharPose pose = motion(j.name, p);
            for (int k = 0; k < 3; ++k)
                turn[k].push_back(pose.turn[k]);
            lift.push_back(pose.lift);
        }
        Joint joint;
        joint.mask = kQoAnimMaskTrans | kQoAnimMaskRot;
        // The pose's z is mirrored: the offset goes in with its z negated.
        const float offset[3] = {j.offset[0], j.offset[1], -j.offset[2]};
        for (int k = 0; k < 3; ++k) {
            // The place starts as the joint's fixed offset in every frame, and only y then has the
            // lift added.
            std::vector<float> t(lift.size(), offset[k]);
            if (k == 1)
                for (size_t f = 0; f < t.size(); ++f)
                    t[f] += lift[f];
            // A channel that does not change is stored as one value instead of one per frame, and
            // one that is zero throughout becomes a constant with no values at all.
            const bool still = std::all_of(t.begin(), t.end(), [&](float v) { return v == t[0]; });
            joint.chans.push_back(
                still && t[0] == 0.0f ? Const(14) : Floats(still ? std::vector<float>{t[0]} : t));
        }
        for (int k = 0; k < 3; ++k) {
            // Only a turn that stays 0 is shortened; a steady turn other than 0 is still written
            // frame by frame.
            const bool still =
                std::all_of(turn[k].begin(), turn[k].end(), [](float v) { return v == 0.0f; });
            joint.chans.push_back(still ? Const(14) : Floats(turn[k]));
        }
        for (int k = 0; k < 3; ++k)
            joint.chans.push_back(Const(15));
        w.joints.push_back(joint);
    }
    return w.Build();
}

// ---- The block ---------------------------------------------------------------

bool BuildCharacter(const Block& block, Files& files, Error* error) {
    // Each step stops at the first failure, and files put by earlier steps remain in the set.
    CharacterDesc d;
    if (!ReadCharacter(block, &d, error))
        return false;
    if (!d.model.empty()) {
        // A copy under the other character's name gives the path of its model, in this character's
        // own folder. A character that itself borrows a model has put no file there, so it can't
        // be borrowed from.
        CharacterDesc drawn = d;
        drawn.name = d.model;
        if (!files.files.count(CharacterModelPath(drawn)))
            return CharFail(block.at,
                            "the model \"" + d.model + "\" is not a character of folder \"" +
                                d.folder + "\" built before this one",
                            error);
    } else {
        if (!files.Put(CharacterModelPath(d), CharacterModelFile(d), block.at, error))
            return false;
        // The animations go in the set's archive, named as the game reads it
        // in either archive mode (one archive for every kind, or one per
        // kind).
        std::vector<QoPakWriteEntry> members;
        // A character without anims still gets an archive, only with no members.
        for (const CharacterAnim& a : d.anims)
            members.push_back({CharacterAnimMember(d, a), CharacterAnimFile(d, a), 0});
        const std::vector<uint8_t> archive = QoPakWriteLoaded(kQoPakDirMagic, members);
        for (const std::string& path : CharacterAnimArchivePaths(d))
            if (!files.Put(path, archive, block.at, error))
                return false;
    }
    if (!d.hat.name.empty()) {
        std::vector<uint8_t> hat;
        if (!CharacterHatFile(d, &hat, error)) {
            // The hat is made from lines that exist in no source file, so the error is moved to
            // the character's block.
            if (error)
                error->at = block.at;
            return false;
        }
        if (!files.Put(CharacterHatPath(d), std::move(hat), block.at, error))
            return false;
    }
    // One character-system session writes the object files and the projects.
    CharacterObjectSession session;
    CharacterObjectFiles objects;
    std::string reason;
    if (!MakeCharacterObjectFiles(session, d, &objects, &reason))
        return CharFail(block.at, reason, error);
    // For a borrowed model the first test stops before the put, so no animation set is written;
    // the definition is written either way.
    if ((d.model.empty() && !files.Put(CharacterSetPath(d), objects.animSet, block.at, error)) ||
        !files.Put(CharacterDefPath(d), objects.definition, block.at, error))
        return false;
    // The projects list every character built so far.
    std::vector<std::string> records;
    // Passes on every path in the set, not only those of characters.
    for (const auto& [path, bytes] : files.files)
        records.push_back(path);
    std::vector<uint8_t> project;
    if (!MakeCharacterProject(session, records, &project, &reason))
        return CharFail(block.at, reason, error);
    for (const char* path : kCharacterProjectPaths) {
        // An earlier character has already put this file, so it is removed first to make way for
        // the longer list. After the last character the projects cover them all.
        files.files.erase(path);
        if (!files.Put(path, project, block.at, error))
            return false;
    }
    return true;
}

}  // namespace content
