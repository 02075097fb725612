// A bolt that a hit can send off, for the tests of what bounces bolts: bolt
// type 0 has an object to fly while it lives, the pool starts and ends
// empty, and Sent() is the bolt the hit fired (the first live record).
#pragma once

#include "game/gameplay/BoltType.h"
#include "game/gameplay/Bolts.h"
#include "game/progress/GameplayLookups.h"

namespace bolt_test {

class SentBolt {
public:
    Bolt bolt{};

    // The bolt at the point, flying along the (unit) direction.
    SentBolt(QoVec at, QoVec direction)
        : savedRecords_(BoltType_Records), savedCount_(BoltType_RecordCount) {
        type_.specials[0].instance = &type_;
        BoltType_Records = &type_;
        BoltType_RecordCount = 1;
        BoltsResetForTests();
        bolt.typeRecord = &type_;
        bolt.position = at;
        bolt.direction = direction;
    }
    ~SentBolt() {
        BoltsResetForTests();
        BoltType_Records = savedRecords_;
        BoltType_RecordCount = savedCount_;
    }
    SentBolt(const SentBolt&) = delete;
    SentBolt& operator=(const SentBolt&) = delete;

    static const Bolt* Sent() {
        for (const Bolt& b : Bolt_Pool)
            if (b.live)
                return &b;
        return nullptr;
    }

private:
    BoltType type_ = {};
    const BoltType* savedRecords_;
    int32_t savedCount_;
};

}  // namespace bolt_test
