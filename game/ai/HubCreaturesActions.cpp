// The three AI actions that make the hub creatures' records. Their words
// are outside input: every value is read to at most 127 characters and kept
// to 31, numbers are read without overflow, a word serves the key it holds
// earliest (so "dockarea=" is never read as "area=").
#include "game/ai/HubCreatures.h"

#include "davade/qocore/qostr.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/flow/gameflow.h"

namespace {

// The value of the word's key, read to at most 127 characters.
struct HubWord {
    char text[kHubWordSize];
};

// Callers pass a value only after LevelScriptArgs_FirstKey answered a key of 0 or more.
HubWord HubRead(const char* value) {
    HubWord w;
    LevelScriptArgs_Copy(w.text, kHubWordSize, value);
    return w;
}

// The array reference ties the copy to fields of exactly kHubNameSize, so a pointer or a buffer of
// another size does not compile. A value of 40 characters keeps its first 31.
void HubKeep(char (&name)[kHubNameSize], const HubWord& w) {
    LevelScriptArgs_Copy(name, kHubNameSize, w.text);
}

// ---- "CreatureDockingArea" ----

enum DockKey : int32_t {
    // The order matters: a key's value is its place in kDockKeys, the keys up to kDockKeyEnd are
    // also places in DockRead's kNames, and those from kDockKeySpeed to kDockKeyTurnSpeed, less
    // kDockKeySpeed, are places in kReals. A new key must enter the matching tables at the same
    // place.
    kDockKeyDockArea,
    kDockKeyArea,
    kDockKeyDock,
    kDockKeySpecial,
    kDockKeyMessage,
    kDockKeyCreature,
    kDockKeyLocator1,
    kDockKeyLocator2,
    kDockKeyMiniCut,
    kDockKeyStart,
    kDockKeyEnd,
    kDockKeyType,
    kDockKeySpeed,
    kDockKeySlowDown,
    kDockKeyCurve,
    kDockKeyOffset,
    kDockKeyLaunchTime,
    kDockKeyLandTime,
    kDockKeyMoveSpeed,
    kDockKeyTurnSpeed,
    kDockKeyAttach3D,
    kDockKeyCount
};
// The size is fixed by the enum: a string too many does not compile, but one too few leaves a null
// at the end of the table.
constexpr const char* kDockKeys[kDockKeyCount] = {
    "dockarea=", "area=",     "dock=",    "spec=",         "aimessage=",  "creature=",
    "locator1=", "locator2=", "minicut=", "startlocator=", "endlocator=", "type=",
    "speed=",    "slowdown=", "curve=",   "offset=",       "launchtime=", "landtime=",
    "movespd=",  "rotspd=",   "Attach3D="};

void DockRead(DockArea& a, int32_t key, const HubWord& w) {
    using Name = char(DockArea::*)[kHubNameSize];
    // Follows the enum and not the field order of DockArea, where creature comes after miniCut;
    // here it is entry 5, as kDockKeyCreature is.
    static constexpr Name kNames[] = {
        &DockArea::dockArea,  &DockArea::area,         &DockArea::dock,      &DockArea::special,
        &DockArea::aiMessage, &DockArea::creature,     &DockArea::locator1,  &DockArea::locator2,
        &DockArea::miniCut,   &DockArea::startLocator, &DockArea::endLocator};
    static constexpr float DockArea::*kReals[] = {
        &DockArea::speed,      &DockArea::slowDown, &DockArea::curve,     &DockArea::heightOffset,
        &DockArea::launchTime, &DockArea::landTime, &DockArea::moveSpeed, &DockArea::turnSpeed};
    // The tests rely on rising key values, so a range needs only its upper bound.
    if (key <= kDockKeyEnd) {
        HubKeep(a.*kNames[key], w);
    } else if (key == kDockKeyType) {
        // Any other text gives 0, which makes the action drop the whole record. With two type
        // words the later one counts.
        a.type = QoStrICmp(w.text, "landing") == 0  ? kDockTypeLanding
                 : QoStrICmp(w.text, "launch") == 0 ? kDockTypeLaunch
                                                    : 0;
    } else if (key <= kDockKeyTurnSpeed) {
        // For "launchtime=" the key is 16 and kDockKeySpeed is 12, so entry 4 is written, which is
        // launchTime.
        a.*kReals[key - kDockKeySpeed] = QoAToF(w.text);
    } else if (key == kDockKeyAttach3D) {
        a.attach3D = QoAToI(w.text) != 0;
    }
}

// ---- "CreatureSpecialAttach" ----

enum AttachKey : int32_t {
    kAttachKeyCreature,
    kAttachKeySpecial,
    kAttachKeyMessage,
    kAttachKeyScriptState,
    kAttachKeyMoveSpeed,
    kAttachKeyTurnSpeed,
    kAttachKeyOffset,
    kAttachKeySeek180,
    kAttachKeyAttach3D,
    kAttachKeyCount
};
// The strings stand in AttachKey order, since the index of the matched string is the case value in
// the action's switch.
constexpr const char* kAttachKeys[kAttachKeyCount] = {
    "creature=", "special=", "aimessage=", "SetScriptState=", "movespd=",
    "rotspd=",   "yoffset=", "seek180=",   "Attach3D="};

// ---- "CreatureTrackingPosMgr" ----

enum TrackKey : int32_t {
    kTrackKeyCreature,
    kTrackKeyTrackPos,
    kTrackKeyTimeout,
    kTrackKeyForceDock,
    kTrackKeySet,
    kTrackKeyDock,
    kTrackKeyCount
};
// A "StartDockLoc=" word also contains "DockLoc=", five characters further in; the earliest match
// is what keeps it on the set name.
constexpr const char* kTrackKeys[kTrackKeyCount] = {
    "Creature=",     "TrackPos=", "OffScreenTimeout=", "ForceDockAfterLevelChange=",
    "StartDockLoc=", "DockLoc="};

}  // namespace

int32_t HubAction_CreatureDockingArea(AISys*, AIScriptInst*, AICreature*, char** words,
                                      int32_t count, int32_t, float) {
    // Built on the stack first, so that words without a usable type neither create the stores nor
    // take up a slot.
    DockArea a{};
    a.speed = 3.0f;
    a.slowDown = 3.0f;
    a.curve = 1.0f;
    a.launchTime = 4.0f;
    a.landTime = 3.0f;
    a.moveSpeed = 1.0f;
    a.turnSpeed = 1.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        const char* value = nullptr;
        const int32_t key = LevelScriptArgs_FirstKey(word, kDockKeys, kDockKeyCount, &value);
        // The keys are tried first. Here seek180 is a bare word without a value, unlike the
        // "seek180=" of the attach action.
        if (key >= 0)
            DockRead(a, key, HubRead(value));
        else if (LevelScriptArgs_IsWord(word, "seek180"))
            a.seek180 = 1;
    }
    if (a.type != kDockTypeLanding && a.type != kDockTypeLaunch)
        return 1;
    HubCreatureSet* s = HubCreatures_Create();
    // Takes the first free slot. With all 16 in use the new area is dropped, and the action still
    // reports that it finished.
    for (DockArea& area : s->areas) {
        if (area.state != kHubRecordFree)
            continue;
        area = a;
        // Set after the copy, because the local record still has state 0 and would leave the slot
        // marked free.
        area.state = kHubRecordPending;
        s->areasStarted = 0;
        break;
    }
    return 1;
}

int32_t HubAction_CreatureSpecialAttach(AISys*, AIScriptInst*, AICreature*, char** words,
                                        int32_t count, int32_t, float) {
    SpecialAttach a{};
    a.moveSpeed = 1.0f;
    a.turnSpeed = 1.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* value = nullptr;
        const int32_t key = LevelScriptArgs_FirstKey(LevelScriptArgs_Word(words, i), kAttachKeys,
                                                     kAttachKeyCount, &value);
        if (key < 0)
            continue;
        const HubWord w = HubRead(value);
        switch (key) {
            case kAttachKeyCreature:
                HubKeep(a.creatureName, w);
                break;
            case kAttachKeySpecial:
                HubKeep(a.specialName, w);
                break;
            case kAttachKeyMessage:
                HubKeep(a.aiMessage, w);
                break;
            case kAttachKeyScriptState:
                HubKeep(a.scriptState, w);
                break;
            case kAttachKeyMoveSpeed:
                a.moveSpeed = QoAToF(w.text);
                break;
            case kAttachKeyTurnSpeed:
                a.turnSpeed = QoAToF(w.text);
                break;
            case kAttachKeyOffset:
                a.heightOffset = QoAToF(w.text);
                break;
            case kAttachKeySeek180:
                a.seek180 = QoAToI(w.text) != 0;
                break;
            // Only kAttachKeyAttach3D is left for this branch; a key added to the enum needs a
            // case of its own or it lands here.
            default:
                a.attach3D = QoAToI(w.text) != 0;
                break;
        }
    }
    HubCreatureSet* s = HubCreatures_Create();
    for (SpecialAttach& record : s->attaches) {
        if (record.state != kHubRecordFree)
            continue;
        record = a;
        // Done after the copy, which would otherwise overwrite the special found here with the
        // zeroed one. Without a current level scene the special stays zeroed.
        if (WorldInfo_Current && WorldInfo_Current->levelScene)
            QoSpecialFind(WorldInfo_Current->levelScene, &record.special, record.specialName);
        record.scriptStateStep = record.scriptState[0] ? 1 : 0;
        record.state = kHubRecordPending;
        record.placeOnce = 1;
        s->attachesStarted = 0;
        break;
    }
    return 1;
}

int32_t HubAction_CreatureTrackingPosMgr(AISys*, AIScriptInst*, AICreature*, char** words,
                                         int32_t count, int32_t, float) {
    CreatureTracker t{};
    t.timeout = -1.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* value = nullptr;
        const int32_t key = LevelScriptArgs_FirstKey(LevelScriptArgs_Word(words, i), kTrackKeys,
                                                     kTrackKeyCount, &value);
        if (key < 0)
            continue;
        const HubWord w = HubRead(value);
        switch (key) {
            case kTrackKeyCreature:
                HubKeep(t.creatureName, w);
                break;
            case kTrackKeyTrackPos:
                t.trackPos = QoAToI(w.text) != 0;
                break;
            case kTrackKeyTimeout:
                t.timeout = QoAToF(w.text);
                break;
            case kTrackKeyForceDock:
                t.forceDock = QoAToI(w.text) != 0;
                break;
            case kTrackKeySet:
                HubKeep(t.setName, w);
                break;
            default:
                HubKeep(t.dockName, w);
                break;
        }
    }
    // An empty name marks a tracker slot as free, so a record without one could not be told from
    // an unused slot.
    if (!t.creatureName[0])
        return 1;
    HubCreatureSet* s = HubCreatures_Create();
    CreatureTracker* target = nullptr;
    // Keeps one tracker per creature name. A second action for the same name only raises
    // reRegister on the existing record; the words just read are not copied into it.
    for (CreatureTracker& tr : s->trackers)
        if (tr.creatureName[0] && QoStrICmp(tr.creatureName, t.creatureName) == 0) {
            tr.reRegister = 1;
            target = &tr;
            break;
        }
    // A new name takes the first free slot; when all eight are taken it is dropped.
    if (!target)
        for (CreatureTracker& tr : s->trackers)
            if (!tr.creatureName[0]) {
                tr = t;
                break;
            }
    // Cleared for a new record and also when an existing one was only marked for registering
    // again.
    s->trackersStarted = 0;
    return 1;
}
