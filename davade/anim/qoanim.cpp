/*
 * Evaluates two kinds of animation block straight from their bytes: versioned blocks, which store
 * four samples to a group, and keyed blocks, whose per-block bit masks lead to the keys around a
 * frame. For versioned blocks, QoAnimCheck validates the layout that the unbounded group decoders
 * rely on, while the node evaluator bounds each read by the size in the header. For keyed blocks,
 * a time is first turned into a QoAnimKeyPos, which the channel evaluators then take. The end-pose
 * switch and the mode byte with its small stack are plain globals without locking.
 */
#include "davade/anim/qoanim.h"

#include <cmath>

#include "davade/anim/qoskeleton.h"
#include "davade/pc/qoreport.h"

// When not 0, AnimEvalNode ignores the time for blocks whose header has an endSample and evaluates
// that fixed sample instead.
int32_t g_qoAnimEndPose = 0;

namespace {

// Offset 0 stands for an absent table and is refused. The sum is made in 64 bits, so a 32-bit
// offset near its maximum cannot wrap round into range.
bool AnimFits(uint32_t offset, uint64_t bytes, uint64_t size) {
    return offset != 0 && uint64_t(offset) + bytes <= size;
}

// Returns false so that a failed check can warn and leave in one statement.
bool AnimRefuse(const char* what) {
    QO_WARNING("animation refused: %s", what);
    return false;
}

// The sample at `key` of a code-6 group (base byte and four 6-bit fractions)
// as a fraction of the way to the next group's base.
inline uint32_t AnimCode6Frac(uint32_t word, int32_t key) { return (word >> (8 + 6 * key)) & 63; }

// A code-7 group is a 16-bit base and three 16-bit words. Samples 0 to 2 are the low 12 bits of
// the words; sample 3 is put together from their top four bits, lowest first: top digits 1, 2 and
// 3 give 0x321.
inline uint32_t AnimCode7Frac(const uint8_t* p, int32_t key) {
    uint32_t w1 = QoAnimLoad<uint16_t>(p + 2), w2 = QoAnimLoad<uint16_t>(p + 4),
             w3 = QoAnimLoad<uint16_t>(p + 6);
    switch (key) {
        case 0:
            return w1 & 0xFFF;
        case 1:
            return w2 & 0xFFF;
        case 2:
            return w3 & 0xFFF;
        default:
            return (w1 >> 12) | ((w2 >> 12) << 4) | ((w3 >> 12) << 8);
    }
}

// Raw (not yet scaled) value of sample `key` (0 to 4; 4 is the next group's
// sample 0) of a code-6 (bytes 4) or code-7 (bytes 8) channel.
float AnimSampleRaw(const QoAnimGroupRef& ref, int32_t key, bool wide) {
    const uint8_t* p = ref.data;
    if (key == 4) {
        QoAnimGroupRef next{p + ref.stride, ref.stride, ref.groupsAfter - 1};
        if (next.groupsAfter == 0)  // no group after it: its base is the end
            return wide ? float(QoAnimLoad<uint16_t>(next.data)) : float(next.data[0]);
        // The next group's sample 0 is not simply its base, as its own fraction may move it
        // towards the base after it. That is why the last group, with no base to follow, is
        // handled above.
        return AnimSampleRaw(next, 0, wide);
    }
    float base, end, frac;
    if (wide) {
        base = float(QoAnimLoad<uint16_t>(p));
        end = float(QoAnimLoad<uint16_t>(p + ref.stride));
        frac = float(AnimCode7Frac(p, key)) / 4095.0f;
    } else {
        uint32_t word = QoAnimLoad<uint32_t>(p);
        base = float(word & 0xFF);
        end = float(p[ref.stride]);
        frac = float(AnimCode6Frac(word, key)) / 63.0f;
    }
    // The largest fraction lands exactly on the next base: base 10, end 20 and a 6-bit fraction of
    // 63 give 20.
    return base + frac * (end - base);
}

// Decodes between sample `key` and the one after it. Keys 0 to 2 have both samples in one group
// and share its base and end; key 3 reaches into the next group and goes through AnimSampleRaw.
float AnimDecode(const QoAnimGroupRef& ref, int32_t key, float fraction,
                 const QoAnimDecoderEntry* entry, bool wide) {
    float v;
    if (key < 3) {
        const uint8_t* p = ref.data;
        float base, end, q0, q1, div;
        if (wide) {
            base = float(QoAnimLoad<uint16_t>(p));
            end = float(QoAnimLoad<uint16_t>(p + ref.stride));
            q0 = float(AnimCode7Frac(p, key));
            q1 = float(AnimCode7Frac(p, key + 1));
            div = 4095.0f;
        } else {
            uint32_t word = QoAnimLoad<uint32_t>(p);
            base = float(word & 0xFF);
            end = float(p[ref.stride]);
            q0 = float(AnimCode6Frac(word, key));
            q1 = float(AnimCode6Frac(word, key + 1));
            div = 63.0f;
        }
        // Fractions are blended before scaling: base 100, end 226, fractions 21 and 42 at 0.5 give
        // 31.5 / 63 = 0.5, so 163.
        v = base + ((q0 + (q1 - q0) * fraction) / div) * (end - base);
    } else {
        float a = AnimSampleRaw(ref, 3, wide);
        float b = AnimSampleRaw(ref, 4, wide);
        v = a + (b - a) * fraction;
    }
    return v * entry->scale + entry->bias;
}

}  // namespace

// Only the low two bits of key are used, so an absolute sample number works as long as ref already
// points at that sample's group.
float QoAnimDecodeCode6(const QoAnimGroupRef& ref, int32_t key, float fraction,
                        const QoAnimDecoderEntry* entry) {
    return AnimDecode(ref, key & 3, fraction, entry, false);
}

float QoAnimDecodeCode7(const QoAnimGroupRef& ref, int32_t key, float fraction,
                        const QoAnimDecoderEntry* entry) {
    return AnimDecode(ref, key & 3, fraction, entry, true);
}

// Gives both ends of the interval, already scaled and biased, and leaves the blend to the caller.
// For key 3 the second value is sample 4, taken from the next group.
void QoAnimDecodeCode6Pair(const QoAnimGroupRef& ref, int32_t key, const QoAnimDecoderEntry* entry,
                           float* atKey, float* atNext) {
    *atKey = AnimSampleRaw(ref, key & 3, false) * entry->scale + entry->bias;
    *atNext = AnimSampleRaw(ref, (key & 3) + 1, false) * entry->scale + entry->bias;
}

void QoAnimDecodeCode7Pair(const QoAnimGroupRef& ref, int32_t key, const QoAnimDecoderEntry* entry,
                           float* atKey, float* atNext) {
    *atKey = AnimSampleRaw(ref, key & 3, true) * entry->scale + entry->bias;
    *atNext = AnimSampleRaw(ref, (key & 3) + 1, true) * entry->scale + entry->bias;
}

// ---- The joint sampler's check ------------------------------------------------

uint32_t QoAnimGroupCount(const void* anim) {
    const QoAnimHeader* h = QoAnimHead(anim);
    // A stride of 0 cannot be divided by and means there is no key data to run out of, so the
    // count is given as 0xFFFF. Otherwise keyOfs must not exceed totalSize, which QoAnimCheck
    // ensures.
    if (h->blockStride == 0)
        return 0xFFFFu;
    return (h->totalSize - h->keyOfs) / h->blockStride;
}

// Proves that the header, masks, codes, decoder entries, constants and key groups lie inside the
// block. The decoders above test no bounds, so a new kind of read there needs its range counted
// here too.
bool QoAnimCheck(const void* anim, size_t size) {
    if (!anim || size < kQoAnimHeaderSize)
        return AnimRefuse("shorter than its header");
    if (!QoAnimIsVersioned(anim))
        return AnimRefuse("not a sampled animation");
    QoAnimHeader h;
    std::memcpy(&h, anim, sizeof h);
    // From here on the recorded size is the limit, not the buffer's, so tables may not run into
    // bytes that follow the animation.
    const uint64_t total = h.totalSize;
    if (total < kQoAnimHeaderSize || total > size)
        return AnimRefuse("recorded size outside the block");
    if (h.jointCount == 0 || h.frameCount == 0)
        return AnimRefuse("no joints or no frames");
    if (!AnimFits(h.maskOfs, h.jointCount, total))
        return AnimRefuse("joint masks outside the block");
    const uint8_t* masks = QoAnimAt(anim, h.maskOfs);
    // With short codes the top bit is not part of the code and must be masked off before the code
    // is looked up.
    const uint32_t codeMask = (h.flags & kQoAnimFlagShortCodes) ? 0x7FFFu : 0xFFFFu;

    // Walk every code as the skipping walk does: it advances at least as far
    // as the evaluating walk, so both stay within what is counted here.
    uint64_t codes = 0, keyBytes = 0, entries = 0;
    // The starting pair 0 and -1 means no constant was read. Codes below 16 give negative indices,
    // which lie in front of constOfs.
    int64_t constMin = 0, constMax = -1;  // 16-bit constant indices read
    bool floatTable = false;
    for (uint32_t j = 0; j < h.jointCount; ++j) {
        for (int32_t g = 0; g < 3; ++g) {
            static constexpr uint8_t kGroupBit[3] = {kQoAnimMaskTrans, kQoAnimMaskRot,
                                                     kQoAnimMaskScale};
            bool animated = masks[j] & kGroupBit[g];
            // An unanimated scale group has no codes in the stream under this flag. Counting three
            // here would shift every later joint's codes.
            if (!animated && g == 2 && (h.flags & kQoAnimFlagSharedScale))
                continue;
            // Tests room for all three codes at once, so the loads below need no test of their
            // own.
            if (!AnimFits(h.codesOfs, (codes + 3) * 2, total))
                return AnimRefuse("codes outside the block");
            for (int32_t c = 0; c < 3; ++c) {
                uint32_t code =
                    QoAnimLoad<uint16_t>(QoAnimAt(anim, h.codesOfs) + codes * 2) & codeMask;
                ++codes;
                // Summed for unanimated groups as well, because their codes still take up key data
                // and decoder entries in the walk.
                keyBytes += QoAnimCodeKeyBytes(code);
                entries += QoAnimCodeEntries(code);
                bool constant = code != 6 && code != 7 && code != 11 && code != 14 && code != 15;
                if (!animated || !constant || (h.flags & kQoAnimFlagShortCodes))
                    continue;
                if (h.flags & kQoAnimFlagFloatConsts) {
                    // The float table covers 16 codes only, 0 to 15.
                    if (code >= 16)
                        return AnimRefuse("constant beyond the float table");
                    floatTable = true;
                } else {
                    int64_t index = int64_t(code) - 16;
                    constMin = index < constMin ? index : constMin;
                    constMax = index > constMax ? index : constMax;
                }
            }
        }
    }
    // The sum is what one group of four samples needs over all channels. Groups lie blockStride
    // apart, so a larger sum would run into the next group.
    if (keyBytes > h.blockStride)
        return AnimRefuse("codes need more key data than a block holds");
    // A decoder entry is 8 bytes, a float scale and a float bias.
    if (entries && !AnimFits(h.decoderOfs, entries * 8, total))
        return AnimRefuse("decoder entries outside the block");
    // Example: constOfs 200 with codes 3 and 20 gives indices -13 and 4, so bytes 174 up to 210
    // must lie between the header and the end.
    if (constMax >= 0 || constMin < 0) {
        int64_t lo = int64_t(h.constOfs) + constMin * 2;
        if (h.constOfs == 0 || lo < int64_t(kQoAnimHeaderSize) ||
            uint64_t(h.constOfs) + uint64_t(constMax + 1) * 2 > total)
            return AnimRefuse("constants outside the block");
    }
    if (floatTable) {
        // The offset is rounded up to a multiple of 4, so 201 becomes 204. The 64 bytes asked for
        // below it are room for 16 floats.
        uint64_t table = ((uint64_t(h.constOfs) + 3) & ~uint64_t(3));
        if (h.constOfs == 0 || table < kQoAnimHeaderSize + 64 || table > total)
            return AnimRefuse("float constant table outside the block");
    }
    // Key data: every group the keys reach plus the one after the last.
    uint64_t groups = (uint64_t(h.frameCount) + 3) / 4 + 1;
    // With 9 frames groups is (9 + 3) / 4 + 1 = 4: three groups hold samples 0 to 8 and the fourth
    // supplies the base that the third one ends on.
    if (keyBytes) {
        if (!AnimFits(h.keyOfs, groups * h.blockStride, total))
            return AnimRefuse("key data outside the block");
    } else if (h.keyOfs > total) {
        return AnimRefuse("key data outside the block");
    }
    return true;
}

// ---- Keyed animations ----------------------------------------------------------

namespace {

// A view of a keyed block: the header is a copy, the base pointer is borrowed, and size is the
// limit for every AnimKeyedAt read.
struct AnimKeyed {
    const uint8_t* base;
    QoAnimKeyedHeader h;
    uint32_t size;
};

// Copies the header before looking at its size, so the caller must have at least that many
// readable bytes. Null, versioned and empty blocks give false.
bool AnimKeyedOpen(const void* anim, AnimKeyed* k) {
    if (!anim || QoAnimIsVersioned(anim))
        return false;
    k->base = static_cast<const uint8_t*>(anim);
    std::memcpy(&k->h, anim, sizeof k->h);
    // A negative recorded size becomes 0 and then fails the header-size test, instead of turning
    // into a huge unsigned limit.
    k->size = k->h.size > 0 ? uint32_t(k->h.size) : 0;
    return k->size >= sizeof(QoAnimKeyedHeader) && k->h.nodeCount > 0 && k->h.channelsPerNode > 0;
}

// Bytes at an offset of a keyed animation, or null when they lie outside it.
const uint8_t* AnimKeyedAt(const AnimKeyed& k, uint64_t offset, uint64_t bytes) {
    if (offset == 0 || offset + bytes > k.size)
        return nullptr;
    return k.base + offset;
}

// Keys of a block at or before the key position: the bit counts of the
// mask's bytes below the byte index and of that byte up to the frame's bit.
int32_t AnimKeysUpTo(uint32_t mask, const QoAnimKeyPos* pos) {
    // Example: mask 0x105 at bit 8 (byteIndex 1, byteMask 1) counts two bits in byte 0 and one in
    // byte 1, so 3 keys.
    const int32_t byteIndex = pos->byteIndex & 3;
    int32_t d = 0;
    for (int32_t b = 0; b < byteIndex; ++b)
        d += kQoAnimBitCount.count[(mask >> (8 * b)) & 0xFF];
    return d + kQoAnimBitCount.count[(mask >> (8 * byteIndex)) & 0xFF & uint32_t(pos->byteMask)];
}

// Cubic between vA at u = 0 and vB at u = 1. The slopes mA and mB must already be multiplied by
// the span between the keys.
float AnimHermite(float vA, float vB, float mA, float mB, float u) {
    float dv = vA - vB;
    return vA + u * (mA + u * ((2.0f * dv + mA + mB) * u - 3.0f * dv - 2.0f * mA - mB));
}

}  // namespace

int32_t QoAnimChannelCount(const void* anim) {
    AnimKeyed k;
    return AnimKeyedOpen(anim, &k) ? k.h.nodeCount : 0;
}

int32_t QoAnimChannelComponents(const void* anim) {
    AnimKeyed k;
    return AnimKeyedOpen(anim, &k) ? k.h.channelsPerNode : 0;
}

// Gives -1 for anything out of range, because 0 is a real kind: a channel whose slot holds its
// constant value.
int32_t QoAnimChannelKind(const void* anim, int32_t channel, int32_t component) {
    AnimKeyed k;
    if (!AnimKeyedOpen(anim, &k) || channel < 0 || channel >= k.h.nodeCount || component < 0 ||
        component >= k.h.channelsPerNode)
        return -1;
    const uint8_t* kinds =
        AnimKeyedAt(k, k.h.kindsOfs, uint64_t(k.h.nodeCount) * k.h.channelsPerNode);
    return kinds ? kinds[channel * k.h.channelsPerNode + component] : -1;
}

float QoAnimGetNumFrames(const void* anim) {
    if (!anim)
        return 0.0f;
    if (QoAnimIsVersioned(anim)) {
        const QoAnimHeader* h = QoAnimHead(anim);
        uint16_t explicitFrames = QoAnimLoad<uint16_t>(&h->explicitFrames);
        // An explicit frame count wins over the sum of start frame and time span; 0 means none was
        // recorded.
        if (explicitFrames)
            return float(explicitFrames);
        return float(QoAnimLoad<uint16_t>(&h->startFrame)) +
               float(QoAnimLoad<uint16_t>(&h->timeSpan));
    }
    // A keyed block begins with its frame count as a float.
    return QoAnimLoad<float>(anim);
}

namespace {

// Keyed-kind time to key position over a frame count and block count.
void AnimKeyedTimeToKey(float frames, int32_t blocks, float time, QoAnimKeyPos* pos) {
    if (frames <= time) {
        if (frames == 1.0f) {
            pos->byteMask = 1;
            return;
        }
        // The end itself is never reached; staying just short of it keeps the position inside the
        // last frame interval.
        time = frames - 0.01f;
    }
    // Needed again after the end clamp, which can drop below 1 for a very short animation. The
    // negated test also turns NaN into 1.
    if (!(time >= 1.0f))
        time = 1.0f;
    // Keeps the conversion to an integer below within range.
    if (time > 65536.0f)
        time = 65536.0f;
    // Subtracting 1 first keeps frame 32 in block 0 and starts block 1 at frame 33.
    int32_t block = (int32_t(time) - 1) >> 5;
    if (block > blocks - 1)
        block = blocks - 1;
    // Reached with a block count of 0, where the clamp above gives -1.
    if (block < 0)
        block = 0;
    pos->time = time;
    pos->block = block;
    pos->offset = time - 32.0f * float(block);
    int32_t bit = int32_t(std::floor(pos->offset)) - 1;
    bit = bit < 0 ? 0 : (bit > 31 ? 31 : bit);
    pos->bitIndex = bit;
    pos->byteIndex = bit / 8;
    // Time 45.25 gives block 1, offset 13.25, bit 12, byteIndex 1 and byteMask 31, which keeps the
    // bits of that byte up to and including the frame's.
    pos->byteMask = (1 << (bit % 8 + 1)) - 1;
}

}  // namespace

void QoAnimTimeToKey(const void* anim, float time, QoAnimKeyPos* pos) {
    *pos = {};
    pos->time = 1.0f;
    if (!anim)
        return;
    if (!(time >= 1.0f))  // also catches NaN
        time = 1.0f;
    if (QoAnimIsVersioned(anim)) {
        float length = float(QoAnimLoad<uint16_t>(&QoAnimHead(anim)->timeSpan));
        if (time >= length)
            time = length - 0.01f;
        // A versioned block needs only the time; the block and bit fields stay 0. A time span of 1
        // would give 0.99, so the result is raised back to 1.
        pos->time = time < 1.0f ? 1.0f : time;
        return;
    }
    float frames = QoAnimLoad<float>(anim);
    int32_t blocks = QoAnimLoad<int16_t>(static_cast<const uint8_t*>(anim) + 8);
    AnimKeyedTimeToKey(frames, blocks, time, pos);
}

// The same conversion for a scene channel set, which carries its own frame and block counts. A
// null set gives time 1 with all else 0.
void QoAnimSetTimeToKey(const QoAnimSceneChannelSet* set, float time, QoAnimKeyPos* pos) {
    *pos = {};
    pos->time = 1.0f;
    if (!set)
        return;
    if (!(time >= 1.0f))
        time = 1.0f;
    AnimKeyedTimeToKey(set->frames, set->blockCount, time, pos);
}

// Evaluates one channel of a keyed block, where slot is node * channelsPerNode + component. A
// table, record or key outside the block gives 0 instead of a read.
float QoAnimChannelEval(const void* anim, int32_t slot, const QoAnimKeyPos* pos) {
    AnimKeyed k;
    if (!AnimKeyedOpen(anim, &k) || slot < 0 ||
        slot >= int32_t(k.h.nodeCount) * k.h.channelsPerNode)
        return 0.0f;
    const uint8_t* kindByte = AnimKeyedAt(k, k.h.kindsOfs + uint64_t(slot), 1);
    const uint8_t* slotWord = AnimKeyedAt(k, k.h.slotsOfs + uint64_t(slot) * 4, 4);
    if (!kindByte || !slotWord)
        return 0.0f;
    int32_t kind = *kindByte;
    // For kind 0 the slot word is the value itself; for the other kinds it is the offset of a
    // channel record.
    if (kind == 0)
        return QoAnimLoad<float>(slotWord);
    const uint8_t* rec = AnimKeyedAt(k, QoAnimLoad<uint32_t>(slotWord), sizeof(QoAnimKeyedChannel));
    if (!rec || kind > 6)
        return 0.0f;
    QoAnimKeyedChannel ch;
    std::memcpy(&ch, rec, sizeof ch);
    int32_t block = pos->block;
    const uint8_t* maskWord = AnimKeyedAt(k, ch.masksOfs + uint64_t(block) * 4, 4);
    if (!maskWord || block < 0)
        return 0.0f;
    uint32_t mask = QoAnimLoad<uint32_t>(maskWord);
    // Kind 4 is an on/off channel: the frame's mask bit is the value, and no keys are read.
    if (kind == 4)
        return float((mask >> (pos->bitIndex & 31)) & 1);
    const uint8_t* first = AnimKeyedAt(k, ch.firstKeysOfs + uint64_t(block) * 2, 2);
    if (!first || ch.keyCount == 0)
        return 0.0f;
    const int32_t d = AnimKeysUpTo(mask, pos);
    // The block's first key index plus the keys so far, less 1, is the last key at or before the
    // frame. With first 10 and no key yet in this block it is 9, the last key of an earlier block.
    int64_t a = int64_t(QoAnimLoad<uint16_t>(first)) + d - 1;
    int64_t last = int64_t(ch.keyCount) - 1;
    a = a < 0 ? 0 : (a > last ? last : a);
    // At the last key b equals a, so the span is 0 and the curve holds that key's value.
    int64_t b = a < last ? a + 1 : a;
    float time = pos->time;
    switch (kind) {
        case 1: {
            const uint8_t* ka = AnimKeyedAt(k, ch.keysOfs + uint64_t(a) * 16, 16);
            const uint8_t* kb = AnimKeyedAt(k, ch.keysOfs + uint64_t(b) * 16, 16);
            if (!ka || !kb)
                return 0.0f;
            float fA = QoAnimLoad<float>(ka), fB = QoAnimLoad<float>(kb);
            // The key stores the reciprocal of its span, which saves a division. Its layout is
            // frame, reciprocal, value, slope.
            float u = (time - fA) * QoAnimLoad<float>(ka + 4);
            float vA = QoAnimLoad<float>(ka + 8), vB = QoAnimLoad<float>(kb + 8);
            return AnimHermite(vA, vB, QoAnimLoad<float>(ka + 12) * (fB - fA),
                               QoAnimLoad<float>(kb + 12) * (fB - fA), u);
        }
        case 3: {
            const uint8_t* ka = AnimKeyedAt(k, ch.keysOfs + uint64_t(a) * 8, 4);
            // Step keys lie 8 bytes apart and hold their value up to the next key; only the value
            // in the first 4 bytes is read.
            return ka ? QoAnimLoad<float>(ka) : 0.0f;
        }
        default: {
            // Quantised Hermite keys after a header.
            const uint32_t header = kind == 2 ? 8 : (kind == 5 ? 18 : 16);
            const uint32_t width = kind == 5 ? 6 : 4;
            const uint8_t* hd = AnimKeyedAt(k, ch.keysOfs, header);
            const uint8_t* ka = AnimKeyedAt(k, ch.keysOfs + header + uint64_t(a) * width, width);
            const uint8_t* kb = AnimKeyedAt(k, ch.keysOfs + header + uint64_t(b) * width, width);
            if (!hd || !ka || !kb)
                return 0.0f;
            float slopeScale = QoAnimLoad<float>(hd), valueScale = QoAnimLoad<float>(hd + 4);
            float bias = kind == 2 ? 0.0f : QoAnimLoad<float>(hd + 8);
            float frameScale = kind == 6 ? QoAnimLoad<float>(hd + 12) : 1.0f;
            auto frameOf = [&](const uint8_t* key) {
                return kind == 5 ? float(QoAnimLoad<uint16_t>(key + 4))
                                 : float(key[3]) * frameScale;
            };
            float fA = frameOf(ka), fB = frameOf(kb);
            if (kind == 6 && fA == fB)
                fB = fA + 1.0f;
            // Quantised frames count from 0 but pos->time from 1, hence the extra 1 taken off
            // below: time 6 between frames 3 and 7 gives (6 - 1 - 3) / 4 = 0.5.
            float span = fB - fA;
            // A zero span (a single key) holds the key's value.
            float u = span != 0.0f ? (time - 1.0f - fA) / span : 0.0f;
            float vA = float(QoAnimLoad<int16_t>(ka)) * valueScale + bias;
            float vB = float(QoAnimLoad<int16_t>(kb)) * valueScale + bias;
            float mA = float(int8_t(ka[2])) * slopeScale * span;
            float mB = float(int8_t(kb[2])) * slopeScale * span;
            return AnimHermite(vA, vB, mA, mB, u);
        }
    }
}

// ---- Node evaluation ---------------------------------------------------------------

namespace {

struct AnimEvalCtx {
    const uint8_t* base;
    QoAnimHeader h;
    uint64_t size;
    // Gives null for offset 0 or a range past the recorded size. Callers test the result, so
    // truncated data yields a default value.
    const uint8_t* At(uint64_t offset, uint64_t bytes) const {
        if (offset == 0 || offset + bytes > size)
            return nullptr;
        return base + offset;
    }
};

// Sample `key` (0 to 4) of a group-packed channel at data offset `ofs`, with
// bounded reads: a missing next group ends at the channel's own base.
bool AnimEvalRaw(const AnimEvalCtx& c, uint64_t ofs, int32_t key, bool wide, int depth,
                 float* out) {
    uint32_t bytes = wide ? 8 : 4;
    const uint8_t* p = c.At(ofs, bytes);
    if (!p)
        return false;
    const uint8_t* n = c.At(ofs + c.h.blockStride, wide ? 2 : 1);
    if (key == 4) {
        // Sample 4 is the next group's sample 0 when that whole group fits. If only its base fits,
        // that base is used, and failing that this group's own base.
        if (depth == 0 && n && c.At(ofs + c.h.blockStride, bytes))
            return AnimEvalRaw(c, ofs + c.h.blockStride, 0, wide, 1, out);
        *out = n ? (wide ? float(QoAnimLoad<uint16_t>(n)) : float(n[0]))
                 : (wide ? float(QoAnimLoad<uint16_t>(p)) : float(p[0]));
        return true;
    }
    float base = wide ? float(QoAnimLoad<uint16_t>(p)) : float(p[0]);
    float end = n ? (wide ? float(QoAnimLoad<uint16_t>(n)) : float(n[0])) : base;
    float frac = wide ? float(AnimCode7Frac(p, key)) / 4095.0f
                      : float(AnimCode6Frac(QoAnimLoad<uint32_t>(p), key)) / 63.0f;
    *out = base + frac * (end - base);
    return true;
}

}  // namespace

namespace {

// Evaluates the node's channels; with `single` at 0 or more only that
// channel, into out[0].
void AnimEvalNode(const void* anim, float t, float* out, int32_t outCount, int32_t node,
                  const int16_t* channels, int32_t single) {
    if (!QoAnimIsVersioned(anim) || !out)
        return;
    AnimEvalCtx c;
    c.base = static_cast<const uint8_t*>(anim);
    std::memcpy(&c.h, anim, sizeof c.h);
    // All bounds come from the size in the header, so the block must really be that long in
    // memory.
    c.size = c.h.totalSize;
    const QoAnimHeader& h = c.h;
    if (node < 0 || node >= h.jointCount || c.size < kQoAnimHeaderSize)
        return;
    const uint32_t cpn = h.channelsPerNode;
    const bool stepInCode = h.flags & kQoAnimEvalStepInCode;

    // Maps the time span onto the samples: frameCount 9, timeSpan 17, startFrame 0 and t = 5 give
    // 5 * 8 / 16 = 2.5, so sample 2 and fraction 0.5. With one sample or a span of 1, p stays 0,
    // which also avoids dividing by 0.
    float p = 0.0f;
    if (g_qoAnimEndPose && h.endSample)
        p = float(int32_t(h.frameCount) + h.endSample - 4);
    else if (h.frameCount > 1 && h.timeSpan > 1)
        p = (t - float(h.startFrame)) * float(h.frameCount - 1) / float(h.timeSpan - 1);
    // Written so that NaN also ends up at 0.
    if (!(p >= 0.0f))
        p = 0.0f;
    if (p > float(h.frameCount - 1))
        p = float(h.frameCount > 0 ? h.frameCount - 1 : 0);
    int32_t i = int32_t(p);
    float f = p - float(i);
    // Sample i lies in group i / 4 at position i % 4: sample 10 is position 2 of group 2.
    uint64_t data = uint64_t(h.keyOfs) + uint64_t(i / 4) * h.blockStride;
    int32_t k = i % 4;
    uint64_t scaleRec = h.decoderOfs;

    // Whole nodes before the requested one: their type words are checked
    // once, then their key bytes and decoder entries summed (types 14 and
    // above skip nothing).
    const uint64_t skipped = uint64_t(node) * cpn;
    uint64_t typeIdx = skipped;
    if (skipped) {
        const uint8_t* tw = c.At(h.codesOfs, skipped * 2);
        if (!tw)
            return;
        const uint32_t typeMask = stepInCode ? 0x7FFFu : 0xFFFFu;
        uint64_t bytes = 0, records = 0;
        for (uint64_t i = 0; i < skipped; ++i) {
            const uint32_t type = QoAnimLoad<uint16_t>(tw + i * 2) & typeMask;
            bytes += QoAnimCodeKeyBytes(type);
            records += QoAnimCodeEntries(type);
        }
        data += bytes;
        scaleRec += records * 8;
    }
    // Without step bits in the codes, one flag byte per channel follows the codes of all nodes.
    const uint64_t stepFlags = h.codesOfs + uint64_t(h.jointCount) * cpn * 2;
    // Raw float constants start after the first 16-bit entries, rounded up to a multiple of 4:
    // constOfs 100 with 3 entries gives 106, so 108.
    const uint64_t constArea =
        (uint64_t(h.constOfs) + uint64_t(h.firstEntries) * 2 + 3) & ~uint64_t(3);
    for (uint32_t ch = 0; ch < cpn; ++ch, ++typeIdx) {
        const uint8_t* tw = c.At(h.codesOfs + typeIdx * 2, 2);
        if (!tw)
            return;
        uint32_t word = QoAnimLoad<uint16_t>(tw);
        uint32_t type = stepInCode ? (word & 0x7FFF) : word;
        bool step;
        if (stepInCode) {
            step = word & 0x8000;
        } else {
            const uint8_t* sf = c.At(stepFlags + typeIdx, 1);
            step = sf && *sf;
        }
        bool wanted;
        if (single >= 0) {
            wanted = int32_t(ch) == single;
        } else {
            // The list must be in rising order, because it moves on only at a match. With 0, 5, 3
            // the walk is past channel 3 before the list reaches it, so 3 is never written.
            wanted = !channels || *channels == int16_t(ch);
            if (wanted && channels)
                ++channels;
        }
        // A step channel holds sample k until the next one instead of blending.
        float fr = step ? 0.0f : f;
        float v = 0.0f;
        switch (type) {
            case 6:
            case 7: {
                bool wide = type == 7;
                if (wanted) {
                    float a = 0.0f, b = 0.0f;
                    const uint8_t* rec = c.At(scaleRec, 8);
                    if (rec && AnimEvalRaw(c, data, k, wide, 0, &a) &&
                        AnimEvalRaw(c, data, k + 1, wide, 0, &b)) {
                        // Within a group the fractions interpolate, which the raw
                        // samples' lerp reproduces exactly.
                        v = (a + (b - a) * fr) * QoAnimLoad<float>(rec) +
                            QoAnimLoad<float>(rec + 4);
                    }
                }
                // Moves on for unwanted channels too, since the next channel's key bytes and
                // decoder record follow directly. Each case must advance by exactly what its type
                // stores.
                data += wide ? 8 : 4;
                scaleRec += 8;
                break;
            }
            case 8:
            case 10: {
                const uint8_t* s = c.At(data + uint64_t(k), 1);
                if (wanted && s) {
                    // The key data holds one index byte per sample, and the values are in the
                    // constant table. These types do not blend between samples.
                    uint64_t idx = *s;
                    const uint8_t* e0 = c.At(h.constOfs + idx * 2, 2);
                    if (type == 8) {
                        v = e0 ? float(QoAnimLoad<int16_t>(e0)) : 0.0f;
                    } else {
                        const uint8_t* e1 = c.At(h.constOfs + idx * 2 + 2, 2);
                        if (e0 && e1) {
                            // The float is split over two 16-bit entries, high half first: 0x3F80
                            // and 0x0000 make 1.0.
                            uint32_t raw = (uint32_t(QoAnimLoad<uint16_t>(e0)) << 16) |
                                           QoAnimLoad<uint16_t>(e1);
                            std::memcpy(&v, &raw, 4);
                        }
                    }
                }
                data += 4;
                break;
            }
            case 11: {
                const uint8_t* a = c.At(data + uint64_t(k) * 4, 4);
                // Four floats make a group, so the sample after position 3 is the first float of
                // the next group. If that lies outside the block, the current value is held.
                uint64_t nextOfs = k < 3 ? data + uint64_t(k + 1) * 4 : data + h.blockStride;
                const uint8_t* b = c.At(nextOfs, 4);
                if (wanted && a) {
                    float va = QoAnimLoad<float>(a), vb = b ? QoAnimLoad<float>(b) : va;
                    v = va + (vb - va) * fr;
                }
                data += 16;
                break;
            }
            case 14:
                v = 0.0f;
                break;
            case 15:
                v = 1.0f;
                break;
            default:
                if (!wanted)
                    break;
                if (stepInCode) {
                    // In this mode a type that no case above handles is itself the quantised
                    // constant.
                    v = float(type) * h.scale + h.bias;
                } else if (type >= 16) {
                    if (h.flags & kQoAnimEvalRawConsts) {
                        const uint8_t* e = c.At(constArea + uint64_t(type - 16) * 4, 4);
                        if (e)
                            v = QoAnimLoad<float>(e);
                    } else {
                        // Type 16 is the first entry after the firstEntries ones. Types below 16
                        // that reach this case leave v at 0.
                        const uint8_t* e =
                            c.At(h.constOfs + (uint64_t(h.firstEntries) + type - 16) * 2, 2);
                        if (e)
                            v = float(QoAnimLoad<uint16_t>(e)) * h.scale + h.bias;
                    }
                }
                break;
        }
        if (wanted && single >= 0) {
            out[0] = v;
            return;
        }
        // Values go to the channel's own index, so channels that are not wanted keep what the
        // caller had in out. Those past outCount are dropped.
        if (wanted && int32_t(ch) < outCount)
            out[ch] = v;
    }
}

}  // namespace

void QoAnimEvalPose(const void* anim, float t, float* out, int32_t outCount, int32_t node,
                    const int16_t* channels) {
    AnimEvalNode(anim, t, out, outCount, node, channels, -1);
}

float QoAnimEvalChannel(const void* anim, float t, int32_t node, int32_t channel) {
    float v = 0.0f;
    // A negative channel must stop here, as AnimEvalNode would take it as a request for all
    // channels.
    if (channel >= 0)
        AnimEvalNode(anim, t, &v, 1, node, nullptr, channel);
    return v;
}

// Returns where the values were written, or null when the block, the node or the default pose does
// not allow it.
float* QoAnimEvalPoseAt(const void* anim, int32_t node, float time, const int16_t* channels,
                        float* out, int32_t outCount) {
    if (!QoAnimIsVersioned(anim) || node < 0 || node >= QoAnimHead(anim)->jointCount)
        return nullptr;
    if (!out) {
        QoAnimPose* pose = g_qoAnimDefaultPose;
        if (!pose || !pose->values || node >= pose->capacity)
            return nullptr;
        // Without a buffer the result goes into the node's slot of the shared default pose, so a
        // later call for the same node overwrites it.
        out = pose->values + node * kQoPoseJointFloats;
        outCount = kQoPoseJointFloats;
    }
    // The time here counts from 1, while the evaluator counts from 0.
    QoAnimEvalPose(anim, time - 1.0f, out, outCount, node, channels);
    return out;
}

// ---- Fix-up ---------------------------------------------------------------------

int32_t QoAnimRelocateOld(void* anim, size_t capacity) {
    AnimKeyed k;
    if (!AnimKeyedOpen(anim, &k) || k.size > capacity) {
        AnimRefuse("keyed animation header");
        return 0;
    }
    const uint64_t slots = uint64_t(k.h.nodeCount) * k.h.channelsPerNode;
    const uint8_t* kinds = AnimKeyedAt(k, k.h.kindsOfs, slots);
    const uint8_t* slotWords = AnimKeyedAt(k, k.h.slotsOfs, slots * 4);
    // The negated comparison also refuses a frame count that is NaN.
    if (!kinds || !slotWords || !(k.h.frameCount >= 1.0f) || k.h.blockCount <= 0) {
        AnimRefuse("keyed animation tables");
        return 0;
    }
    // Node flags are optional, so only an offset other than 0 is checked.
    if (k.h.nodeFlagsOfs && !AnimKeyedAt(k, k.h.nodeFlagsOfs, uint64_t(k.h.nodeCount))) {
        AnimRefuse("keyed animation node flags");
        return 0;
    }
    return int32_t(k.size);
}

// ---- Frame spans, scene channels and channel tests ----------------------------

float QoAnimGetFrameSpan(const void* anim) {
    if (!anim)
        return 0.0f;
    if (QoAnimIsVersioned(anim)) {
        const QoAnimHeader* h = QoAnimHead(anim);
        // Unlike QoAnimGetNumFrames this ignores an explicit frame count, so the two can differ
        // for the same block.
        return float(QoAnimLoad<uint16_t>(&h->startFrame)) +
               float(QoAnimLoad<uint16_t>(&h->timeSpan));
    }
    return QoAnimLoad<float>(anim);
}

float QoAnimSceneChannelEval(const QoAnimSceneChannel* channel, const QoAnimKeyPos* pos) {
    if (!channel || !channel->keys || channel->keyCount <= 0 || !pos)
        return 0.0f;
    // The channel has a single 32-bit mask and its keys start at index 0, so pos->block is not
    // used and the count less 1 is the key index.
    const int32_t d = AnimKeysUpTo(channel->mask, pos);
    const int32_t last = channel->keyCount - 1;
    int32_t a = d - 1;
    a = a < 0 ? 0 : (a > last ? last : a);
    const QoAnimSceneKey& ka = channel->keys[a];
    const QoAnimSceneKey& kb = channel->keys[a < last ? a + 1 : a];
    const float time = pos->time;
    if (channel->flags & kQoAnimSceneStep) {
        // With keys at 10 and 14, time 13 takes the later value, as 1 is less than 3. A tie keeps
        // the earlier key.
        if ((channel->flags & kQoAnimSceneNearest) && a < last &&
            std::fabs(kb.frame - time) < std::fabs(time - ka.frame))
            return kb.value;
        return ka.value;
    }
    const float span = kb.frame - ka.frame;
    // At the last key both ends are the same key and the span is 0, so the curve gives its value
    // whatever u is.
    const float u = (time - ka.frame) * ka.recipSpan;
    return AnimHermite(ka.value, kb.value, ka.slope * span, kb.slope * span, u);
}

// An empty list counts as constant. A slope other than 0 at any key rules it out even if all
// values match, as the curve would bend between the keys.
bool QoAnimChannelIsConstant(const QoAnimFloatKeyList* list) {
    if (!list || !list->keys || list->count <= 0)
        return true;
    const QoAnimSceneKey& first = list->keys[0];
    if (first.slope != 0.0f)
        return false;
    for (int32_t i = 1; i < list->count; ++i)
        if (list->keys[i].slope != 0.0f || list->keys[i].value != first.value)
            return false;
    return true;
}

// ---- Engine mode byte ---------------------------------------------------------------

namespace {

uint8_t g_animMode = 0;
uint8_t g_animModeStack[4] = {};
int32_t g_animModeDepth = 0;

}  // namespace

void QoAnimModeSet(uint8_t mode) { g_animMode = mode; }

uint8_t QoAnimModeGet() { return g_animMode; }

// Returns the mode that was replaced. With four modes already saved it returns 0 and leaves the
// current mode as it was, and 0 may also be a real old mode.
uint8_t QoAnimModePush(uint8_t mode) {
    if (g_animModeDepth >= 4)
        return 0;
    uint8_t old = g_animMode;
    g_animModeStack[g_animModeDepth++] = old;
    g_animMode = mode;
    return old;
}

// Returns the mode now in force, not the one left behind. With nothing saved it returns 0 and
// keeps the current mode.
uint8_t QoAnimModePop() {
    if (g_animModeDepth <= 0)
        return 0;
    g_animMode = g_animModeStack[--g_animModeDepth];
    return g_animMode;
}

void QoAnimModeResetForTests() {
    g_animMode = 0;
    // Depth 0 puts the saved entries out of reach, so they need no clearing.
    g_animModeDepth = 0;
}
