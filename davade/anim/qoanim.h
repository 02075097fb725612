// Engine animation data: the two in-memory animation layouts and what reads
// them a channel or a node at a time.
//
// A sampled ("versioned") animation starts with the tag 0x414E4900 plus a
// version byte; every other first word makes a keyed animation whose first
// word is its float frame count. Both are loaded as one contiguous block.
// Their reference fields are 32-bit byte offsets from the start of the
// animation that holds them (0: none), resolved through the accessors here;
// nothing in a block is ever a machine pointer.
//
// Blocks come from files: QoAnimCheck must pass before a sampled animation is
// sampled joint by joint (qo3d/qoanimsample.h); the node evaluator and the
// keyed readers test every read against the block's recorded size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint32_t kQoAnimTag = 0x414E4900u;
constexpr uint32_t kQoAnimHeaderSize = 72;

// Header of a sampled animation (byte offsets in the comments).
struct QoAnimHeader {
    uint32_t tag;              // 0: tag plus version byte
    uint16_t jointCount;       // 4: nodes
    uint16_t frameCount;       // 6: samples per channel
    uint16_t blockStride;      // 8: bytes of one group of four samples
    uint16_t timeSpan;         // 10: length in frames
    uint16_t channelsPerNode;  // 12
    uint16_t startFrame;       // 14
    uint8_t endSample;         // 16
    uint8_t firstEntries;      // 17: value-table entries ahead of the constants
    uint8_t relocated;         // 18
    uint8_t flags;             // 19
    uint16_t unused20;         // 20
    uint16_t explicitFrames;   // 22: 0 means start frame plus length
    uint32_t totalSize;        // 24: bytes of the whole block
    float bias;                // 28
    float scale;               // 32
    uint32_t decoderOfs;       // 36: 8-byte {scale, bias} entries
    uint32_t constOfs;         // 40: 16-bit value table
    uint32_t codesOfs;         // 44: 16-bit channel codes
    uint32_t keyOfs;           // 48: groups of four samples
    uint32_t maskOfs;          // 52: one byte per joint
    uint32_t furtherOfs;       // 56
    uint32_t chainOfs;         // 60
    uint32_t nestedOfs;        // 64
    uint32_t word68;           // 68
};
static_assert(sizeof(QoAnimHeader) == kQoAnimHeaderSize);

// Flags of the joint sampler's reading of a sampled animation.
enum : uint8_t {
    kQoAnimFlagQuat = 0x01,         // rotations interpolate as quaternions
    kQoAnimFlagFloatConsts = 0x10,  // 16 float constants lie before the constant data
    kQoAnimFlagShortCodes = 0x20,   // 15-bit codes; a constant code is a quantised value
    kQoAnimFlagSharedScale = 0x40,  // unanimated scale groups carry no codes
};
// Flags of the node evaluator's reading (QoAnimEvalPose).
enum : uint8_t {
    kQoAnimEvalRawConsts = 0x10,   // the constant area holds 32-bit raw values
    kQoAnimEvalStepInCode = 0x20,  // a type word's top bit is its step flag
};
// Joint-mask bits of a sampled animation.
enum : uint8_t {
    kQoAnimMaskRot = 0x01,
    kQoAnimMaskTrans = 0x02,
    kQoAnimMaskScale = 0x08,
};

// One decoder-stream entry of a code-6 or code-7 channel.
struct QoAnimDecoderEntry {
    float scale;
    float bias;
};

// What one channel code takes per group of four samples: key-data bytes and
// decoder-stream entries. Codes 14 and above (constants) take neither.
inline constexpr uint8_t kQoAnimCodeKeyBytes[14] = {3, 4, 4, 3, 4, 3, 4, 8, 4, 8, 4, 16, 0, 0};
inline uint32_t QoAnimCodeKeyBytes(uint32_t code) {
    return code < 14 ? kQoAnimCodeKeyBytes[code] : 0u;
}
inline uint32_t QoAnimCodeEntries(uint32_t code) { return code < 11 ? 1u : 0u; }

// Little reads that never assume alignment.
template <typename T>
inline T QoAnimLoad(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline bool QoAnimIsVersioned(const void* anim) {
    return anim && (QoAnimLoad<uint32_t>(anim) & 0xFFFFFF00u) == kQoAnimTag;
}
inline const QoAnimHeader* QoAnimHead(const void* anim) {
    return static_cast<const QoAnimHeader*>(anim);
}
// The byte at an in-block offset (offsets count from the animation's start).
inline const uint8_t* QoAnimAt(const void* anim, uint32_t offset) {
    return static_cast<const uint8_t*>(anim) + offset;
}

// Checks a sampled animation of `size` bytes for the joint sampler: header,
// recorded size (at most `size`), joint and frame counts, block stride, every
// joint's codes with their key data and decoder entries, constants and joint
// masks within the block. False, reported, when anything falls outside; the
// samplers trust an animation that passed.
bool QoAnimCheck(const void* anim, size_t size);
// Groups of four samples that the key data holds (from the recorded size).
uint32_t QoAnimGroupCount(const void* anim);

// ---- Code-6 and code-7 decoders -------------------------------------------

// Where one channel's data sits: its bytes in the current group, the group
// stride and how many groups follow the current one in the block (at least
// 1). A sample that would need a group past the last one takes the last
// group's base instead.
struct QoAnimGroupRef {
    const uint8_t* data;
    uint32_t stride;
    uint32_t groupsAfter;
};

// Code 6: a base byte and four 6-bit fractions (sample k in bits 8 + 6k to
// 13 + 6k) between it and the next group's base; code 7: a 16-bit base and
// three 16-bit words holding four 12-bit fractions. `key` is the sample
// within the group (0 to 3), `fraction` the way to the next sample. The
// result is × scale + bias of the entry.
float QoAnimDecodeCode6(const QoAnimGroupRef& ref, int32_t key, float fraction,
                        const QoAnimDecoderEntry* entry);
float QoAnimDecodeCode7(const QoAnimGroupRef& ref, int32_t key, float fraction,
                        const QoAnimDecoderEntry* entry);
// The values at samples key and key + 1, not interpolated.
void QoAnimDecodeCode6Pair(const QoAnimGroupRef& ref, int32_t key, const QoAnimDecoderEntry* entry,
                           float* atKey, float* atNext);
void QoAnimDecodeCode7Pair(const QoAnimGroupRef& ref, int32_t key, const QoAnimDecoderEntry* entry,
                           float* atKey, float* atNext);

// ---- Keyed animations -------------------------------------------------------

// Header of a keyed animation (byte offsets in the comments).
struct QoAnimKeyedHeader {
    float frameCount;         // 0
    int16_t nodeCount;        // 4: channels of the channel readers
    int16_t channelsPerNode;  // 6: components per channel
    int16_t blockCount;       // 8: 32 frames a block
    int16_t size;             // 10: bytes of the whole animation
    uint32_t slotsOfs;        // 12: one 32-bit slot per channel
    uint32_t kindsOfs;        // 16: one kind byte per channel
    uint32_t nodeFlagsOfs;    // 20
};
static_assert(sizeof(QoAnimKeyedHeader) == 24);

// A keyed channel: offsets (from the animation's start) of its key masks (one
// u32 per block), first-key indices (one u16 per block) and key data, and how
// many keys the key data holds.
struct QoAnimKeyedChannel {
    uint32_t masksOfs;
    uint32_t firstKeysOfs;
    uint32_t keysOfs;
    uint32_t keyCount;
};

// Set bits of each byte value: the keyed readers count keys with it.
struct QoAnimBitCountTable {
    uint8_t count[256];
};
constexpr QoAnimBitCountTable QoAnimMakeBitCountTable() {
    QoAnimBitCountTable t{};
    for (int32_t i = 1; i < 256; ++i)
        t.count[i] = uint8_t(t.count[i >> 1] + (i & 1));
    return t;
}
inline constexpr QoAnimBitCountTable kQoAnimBitCount = QoAnimMakeBitCountTable();

// Key position of a time.
struct QoAnimKeyPos {
    float time;
    float offset;  // time - 32 x block
    int32_t block;
    int32_t byteMask;
    int32_t byteIndex;
    int32_t bitIndex;
};

// Clamps the time (sampled: 1 to length - 0.01; keyed: 1 to frames - 0.01)
// and, for keyed animations, fills the block fields.
void QoAnimTimeToKey(const void* anim, float time, QoAnimKeyPos* pos);
// The value of slot `slot` (channel-major: channel x components + component)
// of a keyed animation at the key position: the slot's float for kind 0, else
// the keyed value. 0.0 for a slot outside the animation or key data that
// lies outside its recorded size.
float QoAnimChannelEval(const void* anim, int32_t slot, const QoAnimKeyPos* pos);
// Channels (nodes) of a keyed animation; 0 for a sampled or null one.
int32_t QoAnimChannelCount(const void* anim);
// Components per channel of a keyed animation; 0 for others.
int32_t QoAnimChannelComponents(const void* anim);
// Coding byte of component `component` of keyed channel `channel`, or -1.
int32_t QoAnimChannelKind(const void* anim, int32_t channel, int32_t component);

// Frame count: keyed its stored count; sampled the explicit count, or start
// frame plus length when that is 0. 0 for null.
float QoAnimGetNumFrames(const void* anim);

// ---- Node evaluation of a sampled animation --------------------------------

// Writes one float per channel of `node` at t (frame time minus one), at
// most `outCount` of them; with a channel list (ascending, ended by a
// negative entry) only the listed channels are written. A channel whose data
// lies outside the block's recorded size gives 0.
void QoAnimEvalPose(const void* anim, float t, float* out, int32_t outCount, int32_t node,
                    const int16_t* channels);
// One channel of the node at t; 0 when it lies outside.
float QoAnimEvalChannel(const void* anim, float t, int32_t node, int32_t channel);
// The same at a one-based time into `out` (room for `outCount` floats), or
// into the default pose's joint values (12 floats) when none is given;
// returns the output used (null when there is none or the node is outside).
float* QoAnimEvalPoseAt(const void* anim, int32_t node, float time, const int16_t* channels,
                        float* out, int32_t outCount);

// End-pose flag: set by the character system around last-frame evaluations.
extern int32_t g_qoAnimEndPose;

// ---- Fix-up ------------------------------------------------------------------

// Readies a loaded sampled animation block of `size` bytes from `anim`. An
// even-versioned block not yet relocated has its first header's offsets
// (stored from `blockBase`) rebased onto the animation's own start, and is
// then marked relocated. Every block is then checked whole: each
// animation's offsets within its recorded size (at most what was loaded),
// chain links (versions 0x36 and 0x37, forwards only), the sub-animation
// table (0x38 and above), nested tables and their nested animations (at
// most four deep). False, reported and with the header as it was, when
// anything falls outside: a refused block is no animation. Keyed data is
// left alone (true). With `swap` set, a block whose tag reads in the other
// byte order is swapped whole (QoAnimSwapEndian) after its first header is
// rebased (refused, it may be left partly swapped); a single animation
// whose tag reads in this order has only its first header's offsets swapped
// (a chain or table of that kind is refused).
bool QoAnimRelocate(void* anim, const void* blockBase, int32_t swap, size_t size);
// Turns a sampled animation block of the other byte order into this one in
// place: the header fields by width, the scale records and the 32-bit
// constant area as words, the value and channel-type tables as 16-bit
// entries, each group's sample data as the words of its channels (one for
// types 6, 8 and 10, two for 7, four for 11), then every distinct chained or
// listed sub-animation, the sub-animation table, and the nested tables with
// their records, item arrays, value lists and nested animations. Offsets
// count from each animation's own start (the first header's already
// rebased). Each region is checked inside `size` before it is touched and
// regions may not overlap; false, reported, when refused (the block may be
// partly swapped and is no animation) or when the tag does not read in the
// other byte order.
bool QoAnimSwapEndian(void* anim, size_t size);
// Fixes up a keyed animation of the other byte order that lies in the block
// at `blockBase` (`blockSize` bytes) at the offset `storedOffset` (stored in
// that byte order; its own offsets count from its own start): header, slots
// (a float for kind 0), channel records, key masks, first-key indices, key
// headers and each key's fields by width, every one checked before it is
// touched. Returns the animation, or null for offset 0 and, reported, when
// refused (a refused animation is no animation).
void* QoAnimKeyedFixUp(uint32_t storedOffset, void* blockBase, size_t blockSize);

// Readies a copied keyed animation of `capacity` bytes: its offsets already
// count from its own start, so this checks the header and its slot, kind and
// node-flag tables against the recorded size (key reads are bounded where
// they happen). Returns the size the copy occupies, or 0 when refused.
int32_t QoAnimRelocateOld(void* anim, size_t capacity);

// Readies a tagged animation data block of `size` bytes: word 0 is the
// offset of its relocation table {count, self-relative slot offsets} (0: none)
// and the animation follows from byte 4 (bytes 5 to 7 "INA", byte 4 its
// version). Every slot must name a 32-bit field inside the block; the fields
// keep their offsets, which the animation's own fix-up (above, with the
// animation as its base) checks. Returns the animation (the block's second
// word), or null for a null block, a size of 0 or, reported, a refused block.
// An untagged block goes to the old-format converter.
void* QoAnimRelocate(void* block, size_t size);
// The converter of animation blocks of the old format: none is known, so
// every block is refused (null, reported).
void* QoAnimConvertOld(void* block, size_t size);

// ---- Frame spans, scene channels and channel tests ----------------------------

// Frame span: keyed its stored count; sampled start frame plus length (the
// explicit count is ignored). 0 for null.
float QoAnimGetFrameSpan(const void* anim);

// A scene channel set: frame count and a 32-bit block count.
struct QoAnimSceneChannelSet {
    float frames;
    uint32_t spare;
    int32_t blockCount;
};
// The keyed branch of QoAnimTimeToKey over a scene channel set.
void QoAnimSetTimeToKey(const QoAnimSceneChannelSet* set, float time, QoAnimKeyPos* pos);

// A 16-byte key of a scene channel or float key list.
struct QoAnimSceneKey {
    float frame;  // one-based
    float recipSpan;
    float slope;
    float value;
};
static_assert(sizeof(QoAnimSceneKey) == 16);

enum : int32_t {
    kQoAnimSceneStep = 1,     // hold key A's value
    kQoAnimSceneNearest = 2,  // with kQoAnimSceneStep: the nearer of A and the next key
};

// A one-block scene channel: its key mask and keys.
struct QoAnimSceneChannel {
    uint32_t mask;
    const QoAnimSceneKey* keys;
    int32_t keyCount;
    int32_t flags;
};
// The value of a scene channel at the key position; 0.0 without keys.
float QoAnimSceneChannelEval(const QoAnimSceneChannel* channel, const QoAnimKeyPos* pos);

// A float key list.
struct QoAnimFloatKeyList {
    uint32_t spare;
    const QoAnimSceneKey* keys;
    int32_t count;
};
// True when the first key's slope is 0 and every later key has slope 0 and
// the first key's value (a list without keys is constant).
bool QoAnimChannelIsConstant(const QoAnimFloatKeyList* list);

// ---- The decoders under their evaluator names ------------------------------------

inline float QoAnimDecode6(const QoAnimGroupRef& ref, int32_t key, float fraction,
                           const QoAnimDecoderEntry* entry) {
    return QoAnimDecodeCode6(ref, key, fraction, entry);
}
inline float QoAnimDecode12(const QoAnimGroupRef& ref, int32_t key, float fraction,
                            const QoAnimDecoderEntry* entry) {
    return QoAnimDecodeCode7(ref, key, fraction, entry);
}
inline void QoAnimDecodePair6(const QoAnimGroupRef& ref, int32_t key,
                              const QoAnimDecoderEntry* entry, float* atKey, float* atNext) {
    QoAnimDecodeCode6Pair(ref, key, entry, atKey, atNext);
}
inline void QoAnimDecodePair12(const QoAnimGroupRef& ref, int32_t key,
                               const QoAnimDecoderEntry* entry, float* atKey, float* atNext) {
    QoAnimDecodeCode7Pair(ref, key, entry, atKey, atNext);
}

// ---- Engine mode byte ---------------------------------------------------------------

void QoAnimModeSet(uint8_t mode);
uint8_t QoAnimModeGet();
// Saves the current value and sets `mode`; returns the old value, or 0 (and
// changes nothing) when four values are already saved.
uint8_t QoAnimModePush(uint8_t mode);
// Restores and returns the last saved value; 0 when nothing is saved.
uint8_t QoAnimModePop();
void QoAnimModeResetForTests();

// ---- Sub-animations and block size (of a block QoAnimRelocate accepted) ----

// The n-th sub-animation: the animation itself for n <= 0, a keyed or null
// animation or a version below 0x36; versions 0x36 and 0x37 follow the chain
// n times (null when it ends first); 0x38 and above table entry n, or the
// animation itself when n is beyond the table.
const void* QoAnimGetSub(const void* anim, int32_t n);
// Byte length of the block from `anim` (see the fix-up above); 0 for keyed
// data or when the last animation has no node flags.
uint32_t QoAnimGetDataSize(const void* anim);

struct QoScene;
struct QoSceneInstance;
// Frames of an instance's animation: through its track, the scene's
// animation table entry (QoAnimGetNumFrames); otherwise, when the track's
// packed word is above 0x3FFFFF, the frame count of the scene's frame-table
// entry (word >> 22) - 1; otherwise (or for anything outside the scene's
// tables) 0.
float QoSceneAnimGetNumFrames(const QoScene* scene, const QoSceneInstance* instance);
