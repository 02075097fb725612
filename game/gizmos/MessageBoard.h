// Level messages: named float values shared by the whole game. Level texts,
// AI scripts, flow actions, bosses, the HUD and the game rules set and read
// them by name to pass state between parts that know nothing of each other.
//
// Every message lives in the one message system, Game_MessageSys, which is
// null until ZUBOMessageSys_Make builds it (the framework's one-time start-up,
// ZuboGameFramework::InitOnce, before the permanent data loads). Every
// operation below takes the system first and accepts null: without a system
// there is no message (null, nothing done).
//
// A message has an owner key: 0 for a message shared by all levels, else the
// world it belongs to (ZUBOMessage_KeyOf) or another owner's pointer or id.
// Names are compared ignoring case; a name and key pair added twice is found
// as its first copy.
//
// Messages and the system come from the framework pool, the list's nodes from
// CMList's node pool. The list is shared with the background level load (it
// reads message lines and makes message gizmos): every operation below takes
// the system's lock (ZUBOMessageSys::Hold) for its work on the list. A
// message pointer handed out stays valid only until the messages are
// deleted (RemoveOf, DeleteAll, the system's end) on whichever thread.
#pragma once

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

struct QoFPar;
struct WorldInfo;

constexpr int32_t kMessageNameSize = 32;  // 31 characters and the terminator
constexpr int32_t kMessageOutputs = 8;
// ZUBOMessage::flags: a message gizmo ("msg_" + name) is made for the message
// when a level is loaded.
constexpr uint16_t kMessageFlagGizmo = 0x1;

struct ZUBOMessage {
    FRAMEWORK_CLASS_ALLOCATION(ZUBOMessage, g_frameworkPool)
    virtual ~ZUBOMessage() = default;

    // The 8-byte header the game's setters fill: a set flag, a value type
    // and a second byte; not read by the message code itself.
    uint8_t set = 0;
    uint8_t type = 0;
    uint8_t second = 0;
    uint8_t headerSpare[5] = {};
    char name[kMessageNameSize] = {};
    uintptr_t key = 0;
    float value = 0.0f;
    // The values the message gizmo's outputs 0 to 7 stand for, and how many
    // outputs it has (0 to 8).
    int8_t outputValues[kMessageOutputs] = {};
    int8_t outputCount = 0;
    uint16_t flags = 0;  // kMessageFlag*
};

// How a caller names a message: its name and owner key, or a message it
// already holds (cached, used as it is when set).
struct ZUBOMessageHandle {
    const char* name;
    uintptr_t key;
    ZUBOMessage* cached;
};

// The owner key of a world's messages.
inline uintptr_t ZUBOMessage_KeyOf(const WorldInfo* world) {
    return reinterpret_cast<uintptr_t>(world);
}

class ZUBOMessageSys {
public:
    FRAMEWORK_CLASS_ALLOCATION(ZUBOMessageSys, g_frameworkPool)
    using List = CMList<ZUBOMessage*>;

    // Holds the lock of the message list for its life: a walk of the list
    // outside this file takes it, and makes no other message call meanwhile.
    // The lock is made on first use and kept for the process.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        int32_t lock_;
    };

    ZUBOMessageSys() = default;
    // Deletes every message, then its list.
    virtual ~ZUBOMessageSys();
    ZUBOMessageSys(const ZUBOMessageSys&) = delete;
    ZUBOMessageSys& operator=(const ZUBOMessageSys&) = delete;

    // The handle's cached message when it has one; null for no name.
    // Otherwise the first message with the handle's key whose name equals
    // the handle's ignoring case, made when there is none (name copied, cut
    // to 31 characters; value 0; appended). Null when it cannot be
    // allocated.
    static ZUBOMessage* FindOrAdd(ZUBOMessageSys* sys, const ZUBOMessageHandle& handle);
    // The same look-up without adding: null when there is no such message.
    static ZUBOMessage* Find(ZUBOMessageSys* sys, const char* name, uintptr_t key);
    // FindOrAdd, then the value.
    static void SetValue(ZUBOMessageSys* sys, const char* name, uintptr_t key, float value,
                         ZUBOMessage* cached);
    // Every message's value becomes 0.
    static void ResetAllValues(ZUBOMessageSys* sys);
    // Value 0 for every message of the key; nothing for key 0.
    static void ResetValuesOf(ZUBOMessageSys* sys, uintptr_t key);
    // The same for any key: key 0 resets the shared messages.
    static void ResetValuesOfAnyKey(ZUBOMessageSys* sys, uintptr_t key);
    // Deletes every message of the key with its node; nothing for key 0.
    static void RemoveOf(ZUBOMessageSys* sys, uintptr_t key);
    // The same for any key: key 0 removes the shared messages.
    static void RemoveOfAnyKey(ZUBOMessageSys* sys, uintptr_t key);
    // Deletes every message and frees every node.
    static void DeleteAll(ZUBOMessageSys* sys);

    // A "Message" or "AIMessage" line of a level text, the reader standing
    // after its first word. Its words: the message name, then in any order
    //   level    the message belongs to the world being loaded (without a
    //            world it is shared)
    //   gizmo    a message gizmo is made for it when a level loads
    //   numbers  the gizmo's output values, up to 8 (-128 to 127)
    // e.g. "Message Door_State level gizmo 0 1 2". The message is found or
    // made (FindOrAdd) and its output values, count and gizmo flag are set
    // from the line; its value is kept. A line without a name, an unknown
    // word, a value out of range and a ninth value are reported; what else
    // the line says still counts.
    static void ReadLine(ZUBOMessageSys* sys, WorldInfo* world, QoFPar* reader);

    List messages;  // creation order
};

// The game's message system; null until made.
extern ZUBOMessageSys* Game_MessageSys;

// Makes the game's message system when there is none; the system (null when
// the pool has no room).
ZUBOMessageSys* ZUBOMessageSys_Make();
// Deletes the game's message system and forgets it.
void ZUBOMessageSys_Destroy();
// Forgets the system without deleting it (its pool is the test's, freed
// with it).
void MessageBoardResetForTests();
