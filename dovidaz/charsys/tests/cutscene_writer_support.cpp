/*
 * Builds cutscene data blocks in memory and prepares them for tests. Build reserves a zeroed
 * header, appends each part that has content, and notes the part's offset in a local header that
 * it copies over the front at the end. Parts refer to each other by offset, because the byte
 * vector can move as it grows, and offset 0 means an absent part. Prepared copies such bytes to an
 * aligned address and runs the prepare call on them. SampledAnim and KeyedAnim make animation
 * bytes that nodes, items and cameras can carry.
 */
#include "dovidaz/charsys/tests/cutscene_writer.h"

#include "davade/anim/tests/animwriter.h"
#include "dovidaz/charsys/CutsceneInst.h"

#include <cstring>

namespace cutscene_test {

QoMtx Identity() { return QoMtx{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

QoMtx Translation(float x, float y, float z) {
    QoMtx m = Identity();
    // The offset goes in the fourth row; the fourth column keeps 0, 0, 0, 1.
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

namespace {

// A growing byte buffer. Put and Zeros pad to a multiple of 4 first and return the offset where
// their bytes start: with 5 bytes present, the next part starts at 8.
struct Out {
    std::vector<uint8_t> b;
    void Align() {
        while (b.size() % 4)
            b.push_back(0);
    }
    // The source must lie outside this buffer, since the insert can move the bytes it would be
    // reading.
    uint32_t Put(const void* p, size_t n) {
        Align();
        const uint32_t at = uint32_t(b.size());
        const uint8_t* s = static_cast<const uint8_t*>(p);
        b.insert(b.end(), s, s + n);
        return at;
    }
    // The new bytes are zero, so a field that is not filled later reads 0. A size of 0 still
    // returns the current end, not 0, so callers test for empty lists themselves.
    uint32_t Zeros(size_t n) {
        Align();
        const uint32_t at = uint32_t(b.size());
        b.resize(b.size() + n);
        return at;
    }
    // The pointer holds only until the next append, which may move the buffer. Append first, then
    // call At.
    template <typename T>
    T* At(uint32_t offset) {
        return reinterpret_cast<T*>(b.data() + offset);
    }
    // Writes the record with the count, then all the times, then all the value bytes. Two keys
    // give 8 bytes of times and 2 of values; the next Put or Zeros pads what follows.
    uint32_t Track(const cutscene_test::Track& t) {
        if (t.empty())
            return 0;
        CutsceneTrackRec h{uint16_t(t.size()), 0};
        const uint32_t at = Put(&h, sizeof h);
        for (const auto& k : t)
            b.insert(b.end(), reinterpret_cast<const uint8_t*>(&k.first),
                     reinterpret_cast<const uint8_t*>(&k.first) + 4);
        for (const auto& k : t)
            b.push_back(k.second);
        return at;
    }
    uint32_t Anim(const std::vector<uint8_t>& a) { return a.empty() ? 0 : Put(a.data(), a.size()); }
};

}  // namespace

std::vector<uint8_t> Writer::Build() const {
    Out o;
    // The header's room comes first, so no part can start at offset 0.
    o.Zeros(sizeof(CutsceneHeader));
    std::vector<std::pair<uint32_t, std::string>> strings;  // (word position, text)
    // Remembers which word must point to the text, as the strings are placed only after all the
    // tables. An empty name is not queued and its word stays 0.
    auto name = [&](uint32_t wordAt, const std::string& text) {
        if (!text.empty())
            strings.emplace_back(wordAt, text);
    };
    CutsceneHeader h{};
    h.version = int32_t(version);
    h.frameCount = frames;
    h.dataFlags = flags;
    h.partSize = partSize;
    h.partCount = partCount;
    h.endless = endless;
    h.endFrame = endFrame;
    if (box) {
        const float f[6] = {boxMin.x, boxMin.y, boxMin.z, boxMax.x, boxMax.y, boxMax.z};
        h.box = o.Put(f, sizeof f);
    }
    if (wordCount) {
        h.words = o.Zeros(sizeof(CutsceneWordTableRec));
        // This append may move the buffer, so the table record is looked up by offset afterwards.
        // The entries themselves stay zero.
        const uint32_t entries = o.Zeros(4 * wordCount);
        o.At<CutsceneWordTableRec>(h.words)->count = wordCount;
        o.At<CutsceneWordTableRec>(h.words)->entries = entries;
    }
    if (!items.empty() || !kinds.empty()) {
        h.objects = o.Zeros(sizeof(CutsceneItemTableRec));
        const uint32_t itemsAt = o.Zeros(sizeof(CutsceneItemRec) * items.size());
        const uint32_t kindsAt = o.Zeros(sizeof(CutsceneKindRec) * kinds.size());
        auto* t = o.At<CutsceneItemTableRec>(h.objects);
        // Both counts are stored in one byte, so neither list may exceed 255 entries.
        t->count = uint8_t(items.size());
        t->kindCount = uint8_t(kinds.size());
        // An empty list still got an offset from Zeros, so it is put back to 0 here.
        t->items = items.empty() ? 0 : itemsAt;
        t->kinds = kinds.empty() ? 0 : kindsAt;
        for (size_t i = 0; i < items.size(); ++i) {
            // The animation is appended before the record pointer is taken, because appending
            // could leave that pointer dangling.
            const uint32_t anim = o.Anim(items[i].anim);
            auto* r = o.At<CutsceneItemRec>(itemsAt + uint32_t(i * sizeof(CutsceneItemRec)));
            r->base = items[i].base;
            r->anim = anim;
            r->strength = items[i].strength;
            r->flags = items[i].flags;
            r->kind = items[i].kind;
            r->reference = items[i].reference;
        }
        for (size_t i = 0; i < kinds.size(); ++i) {
            const uint32_t at = kindsAt + uint32_t(i * sizeof(CutsceneKindRec));
            o.At<CutsceneKindRec>(at)->flags = kinds[i].flags;
            o.At<CutsceneKindRec>(at)->id = kCutsceneNoId;
            // The name word is the first word of a kind record, so the record's own offset serves
            // as its position.
            name(at, kinds[i].name);
        }
    }
    if (!nodes.empty()) {
        h.tracks = o.Zeros(sizeof(CutsceneTableRec));
        const uint32_t array = o.Zeros(sizeof(CutsceneNodeRec) * nodes.size());
        *o.At<CutsceneTableRec>(h.tracks) = CutsceneTableRec{uint16_t(nodes.size()), 0, array};
        for (size_t i = 0; i < nodes.size(); ++i) {
            // Both appends come before the record pointer is taken, and each yields 0 when there
            // is nothing to write.
            const uint32_t anim = o.Anim(nodes[i].anim);
            const uint32_t track = o.Track(nodes[i].visibility);
            const uint32_t at = array + uint32_t(i * sizeof(CutsceneNodeRec));
            auto* r = o.At<CutsceneNodeRec>(at);
            r->rest = nodes[i].rest;
            r->anim = anim;
            r->visibility = track;
            r->flags = nodes[i].flags;
            r->itemCount = nodes[i].itemCount;
            r->itemIndex = nodes[i].itemIndex;
            r->firstItem = kCutsceneNoItem;
            name(at + offsetof(CutsceneNodeRec, name), nodes[i].name);
        }
    }
    if (!records.empty()) {
        h.records = o.Zeros(sizeof(CutsceneTableRec));
        const uint32_t array = o.Zeros(sizeof(CutsceneRecordRec) * records.size());
        *o.At<CutsceneTableRec>(h.records) = CutsceneTableRec{uint16_t(records.size()), 0, array};
        for (size_t i = 0; i < records.size(); ++i) {
            const uint32_t at = array + uint32_t(i * sizeof(CutsceneRecordRec));
            auto* r = o.At<CutsceneRecordRec>(at);
            r->matrix = records[i].matrix;
            r->flags = records[i].flags;
            r->value = records[i].value;
            r->firstItem = records[i].firstItem;
            name(at + offsetof(CutsceneRecordRec, name), records[i].name);
        }
    }
    if (!names.empty()) {
        h.names = o.Zeros(sizeof(CutsceneNameTableRec));
        const uint32_t array = o.Zeros(sizeof(CutsceneNameRec) * names.size());
        *o.At<CutsceneNameTableRec>(h.names) = CutsceneNameTableRec{uint32_t(names.size()), array};
        for (size_t i = 0; i < names.size(); ++i) {
            const uint32_t track = o.Track(names[i].track);
            const uint32_t at = array + uint32_t(i * sizeof(CutsceneNameRec));
            o.At<CutsceneNameRec>(at)->index = -1;
            o.At<CutsceneNameRec>(at)->anim = track;
            name(at + offsetof(CutsceneNameRec, name), names[i].name);
        }
    }
    if (!characterSlots.empty()) {
        h.actors = o.Zeros(sizeof(CutsceneActorBlockRec));
        const uint32_t slots = o.Zeros(sizeof(CutsceneActorSlot) * characterSlots.size());
        *o.At<CutsceneActorBlockRec>(h.actors) =
            CutsceneActorBlockRec{slots, uint16_t(characterSlots.size()), 0};
        for (size_t i = 0; i < characterSlots.size(); ++i) {
            auto* slot = o.At<CutsceneActorSlot>(slots + uint32_t(i * sizeof(CutsceneActorSlot)));
            slot->slot = characterSlots[i];
            slot->linkIndex = kCutsceneNoItem;
            // The link list may be shorter than the slot list. With two slots and links {3}, the
            // first slot links to 3 and the second gets kCutsceneNoItem with hasLink 0.
            slot->link = i < slotLinks.size() ? slotLinks[i] : kCutsceneNoItem;
            slot->hasLink = slot->link != kCutsceneNoItem;
        }
    }
    if (!curveKeys.empty()) {
        h.curves = o.Zeros(sizeof(CutsceneTableRec));
        const uint32_t array = o.Zeros(sizeof(CutsceneCurveRec) * curveKeys.size());
        *o.At<CutsceneTableRec>(h.curves) = CutsceneTableRec{uint16_t(curveKeys.size()), 0, array};
        for (size_t i = 0; i < curveKeys.size(); ++i)
            o.At<CutsceneCurveRec>(array + uint32_t(i * sizeof(CutsceneCurveRec)))->key =
                curveKeys[i];
    }
    if (!cameras.empty()) {
        h.camera = o.Zeros(sizeof(CutsceneCameraBlockRec));
        // The record size depends on the version, so the fields are copied to byte offsets instead
        // of through a struct.
        const uint32_t stride = version >= 10 ? kCutsceneCameraRecord : kCutsceneCameraRecordOld;
        const uint32_t array = o.Zeros(stride * cameras.size());
        for (size_t i = 0; i < cameras.size(); ++i) {
            // This raw pointer stays good for the whole pass because nothing is appended inside
            // the loop.
            uint8_t* r = o.b.data() + array + i * stride;
            const Camera& c = cameras[i];
            std::memcpy(r, &c.matrix, sizeof c.matrix);
            r[kCutsceneCameraFlags] = c.flags;
            std::memcpy(r + kCutsceneCameraChannel, &c.channel, 2);
            std::memcpy(r + kCutsceneCameraFocal, &c.focal, 4);
            std::memcpy(r + kCutsceneCameraFocus, &c.focus, 4);
            std::memcpy(r + kCutsceneCameraAperture2, &c.aperture2, 4);
            // These two fields are written only from version 10 on; the older record takes
            // aperture2 alone.
            if (version >= 10) {
                std::memcpy(r + kCutsceneCameraAperture1, &c.aperture1, 4);
                r[kCutsceneCameraFitMode] = c.fitMode;
            }
        }
        uint32_t switchesAt = 0;
        if (!cameraSwitches.empty()) {
            switchesAt = o.Zeros(sizeof(CutsceneCameraSwitchRec) * cameraSwitches.size());
            for (size_t i = 0; i < cameraSwitches.size(); ++i)
                *o.At<CutsceneCameraSwitchRec>(switchesAt +
                                               uint32_t(i * sizeof(CutsceneCameraSwitchRec))) =
                    CutsceneCameraSwitchRec{cameraSwitches[i].first, cameraSwitches[i].second, 0};
        }
        uint32_t animsAt = 0;
        if (!cameraAnims.empty()) {
            std::vector<uint32_t> offsets;
            // An empty animation still adds an entry, of value 0, so later channels keep their
            // index.
            for (const auto& a : cameraAnims)
                offsets.push_back(o.Anim(a));
            // The order is animations, offset list, then the record naming the list, as each needs
            // the offsets of the one before.
            const uint32_t list = o.Put(offsets.data(), offsets.size() * 4);
            const CutsceneCameraAnimsRec t{uint16_t(offsets.size()), 0, list};
            animsAt = o.Put(&t, sizeof t);
        }
        const uint32_t targetAt = cameraTarget.empty() ? 0 : o.Track(cameraTarget);
        const uint32_t eventsAt =
            cameraEvents.empty()
                ? 0
                : o.Put(cameraEvents.data(), cameraEvents.size() * sizeof(CutsceneCameraEventRec));
        *o.At<CutsceneCameraBlockRec>(h.camera) =
            CutsceneCameraBlockRec{uint16_t(cameras.size()),
                                   initialCamera,
                                   array,
                                   uint16_t(cameraSwitches.size()),
                                   0,
                                   switchesAt,
                                   aspect,
                                   animsAt,
                                   uint16_t(cameraEvents.size()),
                                   0,
                                   eventsAt,
                                   targetAt};
    }
    // The strings last: in the block, or in a string table counted from 1.
    o.Align();
    const uint32_t table = uint32_t(o.b.size());
    if (!namesInBlock)
        h.strings = table;
    for (const auto& s : strings) {
        const uint32_t at = uint32_t(o.b.size());
        o.b.insert(o.b.end(), s.second.begin(), s.second.end());
        o.b.push_back(0);
        // In a separate table the words count from 1, so that 0 can still mean no name. With the
        // table at 200 and the texts "ab" and "c", the words are 1 and 4; in the block they are
        // 200 and 203.
        const uint32_t word = namesInBlock ? at : at - table + 1;
        std::memcpy(o.b.data() + s.first, &word, 4);
    }
    o.Align();
    // The header's block references as build-time addresses from base.
    if (base) {
        h.base = base;
        // Only the header's references move by base; offsets inside the tables and the name words
        // stay as they are. An absent part must stay 0, so it is skipped. With base 0x1000, a part
        // at 0x80 becomes 0x1080.
        for (uint32_t* ref :
             {&h.names, &h.camera, &h.tracks, &h.actors, &h.objects, &h.extra, &h.lights, &h.events,
              &h.strings, &h.words, &h.records, &h.box, &h.curves})
            if (*ref)
                *ref += base;
    }
    h.base2 = base2 ? base2 : base;
    h.speed = speed;
    // The header goes in last, when all its references are known.
    std::memcpy(o.b.data(), &h, sizeof h);
    return o.b;
}

Prepared::Prepared(const std::vector<uint8_t>& bytes, int32_t namesInBlock, void* context,
                   size_t bumpBytes)
    : storage(bytes.size() + 16), bumpStorage(bumpBytes + 16) {
    // Rounding up moves the start by at most 15 bytes, which the 16 extra bytes cover: an address
    // ending in 8 moves up 8. The vector must not be resized afterwards, since block points into
    // it.
    const uintptr_t base = (reinterpret_cast<uintptr_t>(storage.data()) + 15) & ~uintptr_t(15);
    block = reinterpret_cast<uint8_t*>(base);
    if (!bytes.empty())
        std::memcpy(block, bytes.data(), bytes.size());
    const uintptr_t b = (reinterpret_cast<uintptr_t>(bumpStorage.data()) + 15) & ~uintptr_t(15);
    bump = CutsceneBump{b, b + bumpBytes};
    data = CutsceneData_Prepare(block, bytes.size(), &bump, context, namesInBlock);
}

// The lists are cleared in the body because the vectors are freed only after it ends.
Prepared::~Prepared() {
    CutsceneInst_ClearFirstList();
    CutsceneInst_ClearSecondList();
}

std::vector<uint8_t> SampledAnim(const std::vector<std::vector<float>>& channels, uint8_t flags) {
    anim_test::NodeWriter w;
    // The first channel sets the length for the whole animation; without channels it is 4.
    w.samples = w.length = channels.empty() ? 4 : uint16_t(channels[0].size());
    std::vector<anim_test::NodeChan> node;
    for (const auto& c : channels) {
        anim_test::NodeChan ch;
        ch.type = 11;
        ch.floats = c;
        node.push_back(ch);
    }
    // One node and one flag byte are added together, so the two lists match.
    w.nodes.push_back(node);
    w.nodeFlags.push_back(flags);
    return w.Build();
}

// Each constant becomes one component of the single channel, so the component count equals the
// list's size.
std::vector<uint8_t> KeyedAnim(const std::vector<float>& constants, uint8_t flags, float frames) {
    anim_test::KeyedWriter w;
    w.frames = frames;
    w.components = int16_t(constants.size());
    std::vector<anim_test::KeyedComp> channel;
    for (float c : constants) {
        anim_test::KeyedComp k;
        k.constant = c;
        channel.push_back(k);
    }
    w.channels.push_back(channel);
    w.nodeFlags.push_back(flags);
    return w.Build();
}

}  // namespace cutscene_test
