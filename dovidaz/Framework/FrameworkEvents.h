// Framework events: a numeric id and a small record broadcast to listeners.
//
// A listener hears an event when its mask shares a bit with the event id and
// the event's channel mask has the listener's channel bit. The results of the
// listeners are combined with AND, so a sender learns whether every listener
// accepted the event.
#pragma once

#include "davade/qocore/qolisttemplate.h"

#include <cstdint>

// Event ids.
enum : int32_t {
    kFrameworkEventLevelLoaded = 0x4001,
    kFrameworkEventEnterLevel = 0x4002,
    kFrameworkEventExitLevel = 0x4003,
    kFrameworkEventLevelFreed = 0x4004,
    kFrameworkEventLanguageChosen = 0x4005,
    kFrameworkEventFirstFrame = 0x4009,
    kFrameworkEventGameTick = 0x400c,
    kFrameworkEventManagerFilter = 0x4000,  // events with this bit honour the manager id
};

// The record passed with every event; senders may append words after it.
struct FrameworkEventData {
    int32_t eventId;       // written by FrameworkBroadcastEvent
    uint32_t channelMask;  // 0xFFFFFFFF: all channels
    int32_t managerId;     // -1: all thing managers
    uintptr_t payload;     // the level's thing manager, an object, ...
};

// The record of the level-loaded event: the level's thing manager in the
// payload and the level's folder in the seventh word. Senders of that
// event pass this record.
struct FrameworkLevelEventData : FrameworkEventData {
    uintptr_t words[2];
    const char* levelFolder;
};

// The all-zero record with every channel, for senders with no payload.
extern FrameworkEventData g_frameworkEventNoData;

class IFrameworkEventListener {
public:
    constexpr IFrameworkEventListener() = default;
    // Leaves the framework's listener lists while the framework exists.
    virtual ~IFrameworkEventListener();
    IFrameworkEventListener(const IFrameworkEventListener&) = delete;
    IFrameworkEventListener& operator=(const IFrameworkEventListener&) = delete;

    virtual int OnEvent(int32_t eventId, FrameworkEventData* data) = 0;

    bool Hears(int32_t eventId, uint32_t channelMask) const;

    int32_t id = 0;
    uint32_t eventMask = 0xFFFFFFFFu;
    int32_t channel = 0;  // 0 to 31
    uint8_t flag = 0;
};

// A pooled list of pointers whose walks stay valid while the visited code
// removes nodes, its own or others.
class CMListPtr {
public:
    using List = CMList<void*>;
    using Node = List::Node;

    CMListPtr() = default;
    ~CMListPtr() { Clear(); }
    CMListPtr(const CMListPtr&) = delete;
    CMListPtr& operator=(const CMListPtr&) = delete;

    // Appends at the tail; null when no node can be had.
    Node* AddTail(void* value);
    // After the given node, at the tail for none.
    Node* AddAfter(void* value, Node* after) { return list.AddAfter(value, after); }
    // The first node holding the value, or null.
    Node* Find(void* value) const { return list.Find(&value); }
    // Appends the source's values in order after the given node; returns the
    // first new node.
    Node* CopyFrom(const CMListPtr& source, Node* after) {
        return list.CopyFrom(source.list, after);
    }
    // Unlinks and frees the first node holding the value; false when none does.
    bool Remove(void* value);
    void RemoveNode(Node* node);
    void Clear();

    int32_t GetCount() const { return list.count; }
    Node* Head() const { return list.Head(); }
    bool Contains(void* value) const;

    // Visits the values in list order. A node removed while the walk is on it
    // or ahead of it is stepped over; the walk never touches a freed node.
    class Walk {
    public:
        explicit Walk(CMListPtr& walked);
        ~Walk();
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        // The next value, or false at the end.
        bool Next(void** value);

    private:
        friend class CMListPtr;
        CMListPtr& list_;
        Node* next_;
        Walk* outer_;
    };

    List list;

private:
    Walk* walks_ = nullptr;
};

// Sends the event to every listener of the list that hears it: the record's
// event id is set first; a null record stands for g_frameworkEventNoData.
// Returns 1 when every called listener answered non-zero (and for an empty
// list), else 0; every listener that hears the event is called.
int FrameworkBroadcastEvent(CMListPtr* list, int32_t eventId, FrameworkEventData* data);

// Sets the flag byte of every listener of the list whose id equals `id`.
void FrameworkSetListenerFlag(CMListPtr* list, int32_t id, uint8_t value);
