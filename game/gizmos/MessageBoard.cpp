/*
 * Keeps a list of named float values, each found by its name without regard to case together with
 * a numeric key, so one name can exist once per key. Lookups that may add go through one helper
 * that expects the list lock to be held already; the public methods take that lock for the length
 * of their list work. Text lines read from a parser set a message's output values and flag through
 * the same helper, so a line and a later lookup by name and key meet in one message. A single
 * global system is made on demand and destroyed explicitly.
 */
#include "game/gizmos/MessageBoard.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"

constinit ZUBOMessageSys* Game_MessageSys = nullptr;

namespace {

using MessageBoardList = ZUBOMessageSys::List;

// Words of a message line are read through a buffer this size; longer
// words are cut.
constexpr int32_t kMessageBoardWordSize = 64;

// The lock of every message list, made once (there is one system at a time,
// and a lock outlives the system it guards while a thread may still wait).
int32_t MessageBoard_lock() {
    // The static local is initialised on first use, once even when several threads arrive
    // together.
    static const int32_t lock = QoCritSectCreate("Messages");
    return lock;
}

// The name as a message keeps it: at most 31 characters.
void MessageBoard_cutName(char (&out)[kMessageNameSize], const char* name) {
    QoStrNCpy(out, name, kMessageNameSize);
}

// Expects the lock held and a name already cut to the stored length; an uncut longer name could
// never equal a stored one.
ZUBOMessage* MessageBoard_find(ZUBOMessageSys* sys, const char* cutName, uintptr_t key) {
    for (CSListLinkBase* l = sys->messages.head; l; l = l->next) {
        ZUBOMessage* m = MessageBoardList::NodeOf(l)->value;
        if (m && m->key == key && QoStrICmp(m->name, cutName) == 0)
            return m;
    }
    return nullptr;
}

void MessageBoard_resetValues(ZUBOMessageSys* sys, uintptr_t key) {
    for (CSListLinkBase* l = sys->messages.head; l; l = l->next) {
        ZUBOMessage* m = MessageBoardList::NodeOf(l)->value;
        if (m && m->key == key)
            m->value = 0.0f;
    }
}

void MessageBoard_remove(ZUBOMessageSys* sys, uintptr_t key) {
    MessageBoardList& list = sys->messages;
    for (CSListLinkBase* l = list.head; l;) {
        // The next link is read first because the node may be deleted before the loop moves on.
        CSListLinkBase* following = l->next;
        MessageBoardList::Node* node = MessageBoardList::NodeOf(l);
        if (node->value && node->value->key == key)
            list.RemoveAndDelete(node);
        l = following;
    }
}

// FindOrAdd's work with the lock held.
ZUBOMessage* MessageBoard_findOrAdd(ZUBOMessageSys* sys, const ZUBOMessageHandle& handle) {
    // A cached message is returned without a look at the list, the name or the key, so the caller
    // must drop the pointer once that message is removed.
    if (handle.cached)
        return handle.cached;
    if (!sys || !handle.name || !handle.name[0])
        return nullptr;
    // A longer name is compared as the message keeps it, so that it finds
    // the message it made.
    char name[kMessageNameSize];
    MessageBoard_cutName(name, handle.name);
    if (ZUBOMessage* found = MessageBoard_find(sys, name, handle.key))
        return found;
    ZUBOMessage* made = new ZUBOMessage;
    if (!made)
        return nullptr;
    QoStrNCpy(made->name, name, kMessageNameSize);
    made->key = handle.key;
    // The message is deleted here when the list can't take it, since nothing else would hold it.
    if (!sys->messages.AddTail(made)) {
        delete made;
        return nullptr;
    }
    return made;
}

// An optional '-' and decimal digits, nothing else.
bool MessageBoard_isInteger(const char* word) {
    // "-12" and "7" pass; "-", "+5" and "1.5" don't.
    const char* p = word[0] == '-' ? word + 1 : word;
    if (!*p)
        return false;
    for (; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

}  // namespace

ZUBOMessageSys::Hold::Hold() : lock_(MessageBoard_lock()) { QoCritSectEnter(lock_); }

ZUBOMessageSys::Hold::~Hold() { QoCritSectLeave(lock_); }

ZUBOMessageSys::~ZUBOMessageSys() {
    // The list is emptied under the lock, which is released only after the last message is gone.
    Hold hold;
    messages.DeleteAll();
}

ZUBOMessage* ZUBOMessageSys::FindOrAdd(ZUBOMessageSys* sys, const ZUBOMessageHandle& handle) {
    // The cached case returns before the lock is taken, so repeated lookups with a filled handle
    // cost no locking.
    if (handle.cached)
        return handle.cached;
    if (!sys)
        return nullptr;
    Hold hold;
    return MessageBoard_findOrAdd(sys, handle);
}

ZUBOMessage* ZUBOMessageSys::Find(ZUBOMessageSys* sys, const char* name, uintptr_t key) {
    if (!sys || !name || !name[0])
        return nullptr;
    char cut[kMessageNameSize];
    MessageBoard_cutName(cut, name);
    Hold hold;
    return MessageBoard_find(sys, cut, key);
}

void ZUBOMessageSys::SetValue(ZUBOMessageSys* sys, const char* name, uintptr_t key, float value,
                              ZUBOMessage* cached) {
    // The lock covers both the lookup and the write, so a removal on another thread can't come
    // between them. A message that doesn't exist yet is made with this value.
    Hold hold;
    if (ZUBOMessage* m = MessageBoard_findOrAdd(sys, {name, key, cached}))
        m->value = value;
}

void ZUBOMessageSys::ResetAllValues(ZUBOMessageSys* sys) {
    if (!sys)
        return;
    Hold hold;
    for (CSListLinkBase* l = sys->messages.head; l; l = l->next)
        if (ZUBOMessage* m = List::NodeOf(l)->value)
            m->value = 0.0f;
}

void ZUBOMessageSys::ResetValuesOf(ZUBOMessageSys* sys, uintptr_t key) {
    // Key 0 is ignored here, which leaves the messages shared under key 0 alone;
    // ResetValuesOfAnyKey accepts it.
    if (sys && key) {
        Hold hold;
        MessageBoard_resetValues(sys, key);
    }
}

void ZUBOMessageSys::ResetValuesOfAnyKey(ZUBOMessageSys* sys, uintptr_t key) {
    if (sys) {
        Hold hold;
        MessageBoard_resetValues(sys, key);
    }
}

void ZUBOMessageSys::RemoveOf(ZUBOMessageSys* sys, uintptr_t key) {
    // As with the reset, key 0 removes nothing here, while RemoveOfAnyKey with 0 drops the
    // messages that belong to no particular key.
    if (sys && key) {
        Hold hold;
        MessageBoard_remove(sys, key);
    }
}

void ZUBOMessageSys::RemoveOfAnyKey(ZUBOMessageSys* sys, uintptr_t key) {
    if (sys) {
        Hold hold;
        MessageBoard_remove(sys, key);
    }
}

void ZUBOMessageSys::DeleteAll(ZUBOMessageSys* sys) {
    if (sys) {
        Hold hold;
        sys->messages.DeleteAll();
    }
}

void ZUBOMessageSys::ReadLine(ZUBOMessageSys* sys, WorldInfo* world, QoFPar* reader) {
    if (!sys || !reader)
        return;
    char name[kMessageBoardWordSize];
    if (!QoFParCopyWord(reader, name, int32_t(sizeof name)) || !name[0]) {
        QoWarning("%s line %d: a message line without a name\n", reader->name,
                  int(reader->lineNumber));
        return;
    }
    bool level = false;
    bool gizmo = false;
    int8_t values[kMessageOutputs] = {};
    int32_t count = 0;
    char word[kMessageBoardWordSize];
    while (QoFParCopyWord(reader, word, int32_t(sizeof word))) {
        if (QoStrICmp(word, "level") == 0) {
            level = true;
        } else if (QoStrICmp(word, "gizmo") == 0) {
            gizmo = true;
        } else if (!MessageBoard_isInteger(word)) {
            QoWarning("%s line %d: message %s: unknown word %s\n", reader->name,
                      int(reader->lineNumber), name, word);
        } else if (count >= kMessageOutputs) {
            QoWarning("%s line %d: message %s keeps its first %d output values\n", reader->name,
                      int(reader->lineNumber), name, int(kMessageOutputs));
        } else {
            // Digits beyond a 32-bit value are out of range all the same.
            const bool longDigits = QoStrLen(word) > 5;
            // Five characters reach 99999 at most, so the conversion can't overflow; anything
            // longer becomes 1000, which the range check below rejects.
            const int32_t v = longDigits ? 1000 : QoAToI(word);
            if (v < -128 || v > 127)
                QoWarning("%s line %d: message %s: output value %s is out of range\n", reader->name,
                          int(reader->lineNumber), name, word);
            else
                values[count++] = int8_t(v);
        }
    }
    // The message belongs to the world only when the line says "level" and a world was given;
    // otherwise its key is 0.
    const uintptr_t key = level && world ? ZUBOMessage_KeyOf(world) : 0;
    // The line is parsed before the lock is taken, so reading and warnings don't hold up other
    // threads.
    Hold hold;
    ZUBOMessage* m = MessageBoard_findOrAdd(sys, {name, key, nullptr});
    if (!m)
        return;
    // Every slot is written, so a second line for the same message replaces all earlier values and
    // unused slots become 0.
    for (int32_t i = 0; i < kMessageOutputs; ++i)
        m->outputValues[i] = values[i];
    m->outputCount = int8_t(count);
    // A line without "gizmo" clears that bit on an existing message; the other flag bits stay.
    m->flags = uint16_t(gizmo ? (m->flags | kMessageFlagGizmo) : (m->flags & ~kMessageFlagGizmo));
}

// Repeated calls return the same system until it is destroyed.
ZUBOMessageSys* ZUBOMessageSys_Make() {
    if (!Game_MessageSys)
        Game_MessageSys = new ZUBOMessageSys;
    return Game_MessageSys;
}

// Does nothing harmful without a system, and clearing the pointer lets a later ZUBOMessageSys_Make
// start with an empty one.
void ZUBOMessageSys_Destroy() {
    delete Game_MessageSys;
    Game_MessageSys = nullptr;
}

void MessageBoardResetForTests() { Game_MessageSys = nullptr; }
