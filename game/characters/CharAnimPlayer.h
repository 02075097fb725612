// The game's animation player: the small record a game character keeps per
// animation channel, which names the wanted animation by anim id, pushes it
// into the character instance once a frame, advances the instance and reads
// the frame counters back, noting the key frames crossed. Beside it the
// accessors of an animation's facts on a loaded character model, and the
// character's 160-byte state block.
#pragma once

#include <cstdint>

class CharAnimEntry;
class CharInst;
class GAMEANIMDATA;
struct CharModel;
struct QoScene;

// CharAnimPlayer flags bits.
enum : uint8_t {
    kCharAnimPlayerAtEnd = 0x01,    // the shown state is at or past its exit frame
    kCharAnimPlayerCycled = 0x02,   // the shown state completed a cycle in the update
    kCharAnimPlayerStarted = 0x04,  // the animation was (re)started
    kCharAnimPlayerFrozen = 0x10,   // set by the caller: the update does not advance
};

struct CharAnimPlayer {
    CharInst* instance;   // the instance driven, or null
    float frame;          // frame of the current animation (one-based)
    float previousFrame;  // the frame shown before the last update
    float sourceFrame;    // frame of the blend's source animation
    float targetFrame;    // frame of the blend's target animation
    uint8_t flags;
    uint8_t blending;  // 1 while the instance blends between two animations
    int16_t sourceAnim;
    int16_t targetAnim;
    int16_t currentAnim;    // the animation shown
    int16_t startAnim;      // the id given to the last CharAnimPlayer_SetAnim
    int16_t requestedAnim;  // the animation the player asks for
    uint8_t keyFrameBits;   // bit i: key frame i + 1 crossed in the last update
};

// The character's state block: the current character state (an index into
// the character-state table, -1 for the default state) and the scratch of
// the running state.
struct alignas(16) CharAnimCtrl {
    uint8_t scratch[144];
    int16_t state;
    uint8_t none;  // 255 after a reset
    uint8_t spare[13];
};
static_assert(sizeof(CharAnimCtrl) == 160);

// Clears the block and stores the state index and the "none" byte; 0 for a
// null block, else 1.
int32_t CharAnimCtrl_Reset(CharAnimCtrl* block, int32_t state);

// Restarts the player on the anim id: frames 1, no blend, flags
// kCharAnimPlayerStarted; the instance drops every state for -1, else plays
// the id replacing and restarting (looping it when `loop` is set, whatever
// its entry says).
void CharAnimPlayer_SetAnim(CharAnimPlayer* player, int32_t anim, bool loop = false);
// Copies every field but the instance; when both have instances (and they
// differ) the instance takes the other's states and poses again.
void CharAnimPlayer_CopyFrom(CharAnimPlayer* player, const CharAnimPlayer* other);
// The frame counter of the anim: the frame when not blending and it is the
// current anim; while blending the target frame (wantTarget and the target)
// or the source frame (wantSource and the source). Null otherwise and for -1.
float* CharAnimPlayer_GetFramePtr(CharAnimPlayer* player, int32_t anim, int32_t wantTarget,
                                  int32_t wantSource);
// The target anim while blending, else the current one.
int32_t CharAnimPlayer_GetAnim(const CharAnimPlayer* player);
// One frame: the step in 1/30 s frames, the speed factor (its magnitude is
// used). Pushes the counters into the instance, starts the requested anim
// when needed, advances, sets the instance's ground height from its owner
// and reads the counters, flags and crossed key frames back.
void CharAnimPlayer_Update(const CharModel* model, CharAnimPlayer* player, float step, float speed);
// A random frame of the requested anim (when the model has it).
void CharAnimPlayer_RandomFrame(const CharModel* model, CharAnimPlayer* player);
// Key frame `key` (0 to 3) of the anim when not blending, the model has the
// anim and previous frame <= key frame < frame; else 0.
float CharAnimPlayer_CrossedKeyFrame(const CharAnimPlayer* player, const CharModel* model,
                                     int32_t anim, int32_t key);

// Animation facts of a model by anim id: 0, false or null when the model,
// its definition, the entry or the data is missing. An anim id names the
// definition's entries of that action; the first is used.
CharAnimEntry* CharModel_GetAnimEntry(const CharModel* model, int32_t anim);
void* CharModel_GetAnim(const CharModel* model, int32_t anim);
void* CharModel_GetAnim2(const CharModel* model, int32_t anim);  // blend-shape animation
bool CharModel_HasAnim(const CharModel* model, int32_t anim);
bool CharModel_HasAnim2(const CharModel* model, int32_t anim);
float CharModel_GetAnimFrames(const CharModel* model, int32_t anim);  // frame span
// Whether the model's anim has no length of its own: the model has it, but
// as a single pose (a frame span of 1 or less) or without a frame rate.
bool CharModel_AnimTest(const CharModel* model, int32_t anim);
float CharAnim_GetRate(const CharModel* model, int32_t anim);  // frames per second
float CharAnim_GetBlendInTime(const CharModel* model, int32_t anim);
float CharAnim_GetBlendTime(const CharModel* model, int32_t anim);  // blend-out time
// The smaller of from's blend-out time and to's blend-in time.
float CharAnim_GetTransitionTime(const CharModel* model, int32_t from, int32_t to);
GAMEANIMDATA* CharAnim_GetGameData(const CharModel* model, int32_t anim);
// These three need the animation itself as well.
float CharAnim_GetXSpeed(const CharModel* model, int32_t anim);
float CharAnim_GetZSpeed(const CharModel* model, int32_t anim);
int32_t CharAnim_GetStopFrame(const CharModel* model, int32_t anim);
// Both speeds; 1 when either is non-zero, else 0 with both written 0.
int32_t CharAnim_GetSpeeds(const CharModel* model, int32_t anim, float* x, float* z);
// Key frame 0 to 3 (0 for any other index).
float CharAnim_GetKeyFrame(const CharModel* model, int32_t anim, int32_t index);
// The four key frames; zeros when missing.
void CharAnim_GetKeyFrames(const CharModel* model, int32_t anim, float* out);
// Seconds from start frame to end frame of the anim of a character type, its
// model taken from the current level's table (the global one without a
// level): a start in 1 .. frames-1 runs to the end frame when that lies
// after it below the frame count, else to the last frame; otherwise from
// frame 1 to such an end frame, else the whole animation. With
// subtractBlend the blend-out time is taken off. 0 for ids out of range, a
// type without a model, an anim the model lacks or a rate that is not
// positive.
float CharAnim_GetDuration(int32_t typeId, int32_t anim, float startFrame, float endFrame,
                           int32_t subtractBlend);
// The definition's scene, null when none.
QoScene* CharModel_GetScene(const CharModel* model);
// Writes the numbers of the locators 0 to 31 whose mask bit is set and that
// lie below the scene's locator count; returns how many (0 without a scene).
int32_t CharModel_ListLocators(const CharModel* model, int32_t* out, uint32_t mask);
