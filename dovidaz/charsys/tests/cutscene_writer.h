// Test support: a writer of cutscene data blocks (versions 2 to 10) and a
// holder that prepares one in an aligned buffer with a bump block.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/charsys/CutsceneData.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cutscene_test {

using Track = std::vector<std::pair<float, uint8_t>>;

QoMtx Identity();
QoMtx Translation(float x, float y, float z);

struct Node {
    QoMtx rest = Identity();
    std::string name;
    std::vector<uint8_t> anim;
    Track visibility;
    uint8_t flags = 0;
    uint8_t itemCount = 0;
    uint8_t itemIndex = kCutsceneNoItem;
};
struct Item {
    QoMtx base = Identity();
    std::vector<uint8_t> anim;
    float strength = 0.0f;
    uint8_t flags = 0;
    uint8_t kind = 0;
    uint8_t reference = 0;
};
struct Kind {
    std::string name;
    uint32_t flags = 0;
};
struct Record {
    QoMtx matrix = Identity();
    std::string name;
    uint8_t flags = 0;
    int32_t value = 0;
    uint8_t firstItem = kCutsceneNoItem;
};
struct Name {
    std::string name;
    Track track;
};

// A camera record (below version 10 aperture2 is the one lens word).
struct Camera {
    QoMtx matrix = Identity();
    uint8_t flags = 0;
    uint16_t channel = 0;
    float focal = 0.0f, focus = 0.0f, aperture1 = 0.0f, aperture2 = 0.0f;
    uint8_t fitMode = 0;
};

struct Writer {
    uint32_t version = 10;
    float frames = 31.0f;
    uint16_t endFrame = 30;
    uint8_t flags = 0;
    uint8_t endless = 0;
    uint32_t partSize = 0;  // streamed files: the largest part, and the parts
    uint8_t partCount = 0;
    uint32_t base = 0;   // the build-time address the header's references count from
    uint32_t base2 = 0;  // the second base (base when 0)
    float speed = 0.0f;
    bool box = false;
    QoVec boxMin = {}, boxMax = {};
    uint32_t wordCount = 0;
    bool namesInBlock = true;
    std::vector<Node> nodes;
    std::vector<Item> items;
    std::vector<Kind> kinds;
    std::vector<Record> records;
    std::vector<Name> names;
    std::vector<uint8_t> characterSlots;  // version 4 on
    std::vector<uint8_t> slotLinks;       // per slot: the object it carries, 255 none
    std::vector<uint32_t> curveKeys;      // version 3 on
    // The camera block, written when it has cameras.
    std::vector<Camera> cameras;
    int16_t initialCamera = 0;
    std::vector<std::pair<float, int16_t>> cameraSwitches;
    float aspect = 0.0f;
    std::vector<std::vector<uint8_t>> cameraAnims;  // one per channel
    std::vector<CutsceneCameraEventRec> cameraEvents;
    Track cameraTarget;  // entries of the target map

    std::vector<uint8_t> Build() const;
};

// A prepared block: the bytes in 16-aligned storage, the record and its side
// tables in a bump block of its own, and room for instances.
struct Prepared {
    explicit Prepared(const std::vector<uint8_t>& bytes, int32_t namesInBlock = 1,
                      void* context = nullptr, size_t bumpBytes = 1 << 16);
    // The instance lists are emptied: their instances lie in this block.
    ~Prepared();
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    std::vector<uint8_t> storage;
    std::vector<uint8_t> bumpStorage;
    CutsceneBump bump = {};
    CutsceneData* data = nullptr;
    uint8_t* Bytes() { return block; }

private:
    uint8_t* block = nullptr;
};

// A sampled one-node animation: channel k holds one float sample per frame
// from 1 (each channel as many as the first), flags its node flag byte.
std::vector<uint8_t> SampledAnim(const std::vector<std::vector<float>>& channels, uint8_t flags);
// A keyed one-channel animation of `count` constant components.
std::vector<uint8_t> KeyedAnim(const std::vector<float>& constants, uint8_t flags, float frames);

}  // namespace cutscene_test
