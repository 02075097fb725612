/*
 * Calls the callback slots through the PholmCallBacks interface and checks that the recording
 * double logs each call in order, with its entities and contacts.
 */
#include "physics/dynamics/pholmcallbacks.h"

#include "physics/dynamics/tests/recording_callbacks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PholmCallBacks, RecordingDoubleKeepsTheSlotsInOrder) {
    RecordingCallBacks record;
    PholmCallBacks& slots = record;
    // Made-up addresses stand for two entities. Nothing may read through them.
    Entity* a = reinterpret_cast<Entity*>(0x10);
    Entity* b = reinterpret_cast<Entity*>(0x20);
    // Refused as (b, a) but asked below as (a, b), so a refusal must hold in both orders.
    record.RefusePair(b, a);
    PholmContact touch{};
    touch.depth = 0.25f;
    PholmContact stored[2] = {};
    stored[1].depth = 0.5f;
    PholmContactList list;
    list.Init(stored, 2);
    list.count = 2;
    slots.EntityAdded(a);
    EXPECT_FALSE(slots.AllowPair(a, b));
    EXPECT_TRUE(slots.AllowCollision(a, b));
    slots.MoveContact(a, b, &touch);
    slots.Contacts(nullptr, &list);
    slots.PairRemoved(a, b);
    slots.EntityRemoved(b);
    const std::vector<int> order = {
        RecordingCallBacks::kEntityAdded,    RecordingCallBacks::kAllowPair,
        RecordingCallBacks::kAllowCollision, RecordingCallBacks::kMoveContact,
        RecordingCallBacks::kContacts,       RecordingCallBacks::kPairRemoved,
        RecordingCallBacks::kEntityRemoved};
    ASSERT_EQ(record.calls.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(record.calls[i].slot, order[i]) << i;
    // Entries 3 and 4 are the MoveContact and Contacts calls: one records a single contact, the
    // other the whole list of two.
    EXPECT_EQ(record.calls[3].contacts.at(0).depth, 0.25f);
    EXPECT_EQ(record.calls[4].contacts.size(), 2u);
    EXPECT_EQ(record.calls[4].contacts[1].depth, 0.5f);
    EXPECT_EQ(record.calls[6].a, b);
    EXPECT_EQ(record.Count(RecordingCallBacks::kEntityNotify), 0);
}

}  // namespace
