/*
 * Searches a gizmo set by name, prefix, record or mask, makes unused names, runs operations on one
 * gizmo and writes an export of gizmo names and outputs. Gizmos come in two forms: GizmoBase
 * objects in a manager's list, used through their own methods, and light records in a kind's
 * array, used through the callbacks of the kind's record. Set-wide walks take their kinds from
 * GizFind_range, while single-gizmo operations test GizFind_asClass first and fall back to
 * GizFind_calls, with a fixed result where a callback is absent. Nothing is cached, so a search
 * costs a walk over the kinds it covers. The export writes through the shared binary stream and
 * changes its global swap switch until it returns.
 */
#include "game/gizmos/GizFind.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "game/gizmos/GizTypes.h"

#include <cstring>

namespace {

// Suffix numbers 0 to 1999 can be marked as used; a name ending in 2000 or more leaves no mark.
constexpr int32_t kGizFindNumbers = 2000;
const char kGizFindDefaultOutput[] = "default";

// The entries of the kinds a kind index selects: [first, end).
struct GizFindRange {
    int32_t first;
    int32_t end;
};

// A kind outside the set's range, negative or too large, selects every kind instead of failing.
// With 5 kinds, 3 gives [3, 4), while -1 and 9 both give [0, 5). A missing or empty set gives an
// empty range, so callers can loop without testing the set again.
GizFindRange GizFind_range(const GizmoSet* set, int32_t kind) {
    if (!set || !set->kinds || set->kindCount <= 0)
        return {0, 0};
    if (kind >= 0 && kind < set->kindCount)
        return {kind, kind + 1};
    return {0, set->kindCount};
}

// The kind record of a gizmo: the set's entry when the set has that kind,
// else the registry's.
const GizmoTypeRecord* GizFind_record(const GizmoSet* set, const GIZMO* gizmo) {
    // The set may be null here: Gizmo_GetName, Gizmo_GetPosition and Gizmo_GetBounds have none to
    // pass and rely on the registry alone.
    const int32_t kind = gizmo->kindIndex;
    if (set && set->kinds && kind < set->kindCount && set->kinds[kind].record)
        return set->kinds[kind].record;
    return GizmoTypes_Get(kind);
}

const GizmoTypeCallbacks* GizFind_calls(const GizmoSet* set, const GIZMO* gizmo) {
    const GizmoTypeRecord* record = GizFind_record(set, gizmo);
    return record ? &record->callbacks : nullptr;
}

// The cast is valid only for gizmos whose classFlag is 1, so this test has to come before any use
// as GizmoBase. Null passes through as null, which lets callers skip their own check.
GizmoBase* GizFind_asClass(GIZMO* gizmo) {
    return gizmo && gizmo->classFlag == 1 ? static_cast<GizmoBase*>(gizmo) : nullptr;
}

// The name field as a terminated string.
struct GizFindName {
    // The name field may be filled to its last byte with no terminator, so the copy has one extra
    // byte that always holds zero.
    explicit GizFindName(const GizmoBase* g) {
        std::memcpy(text, g->name, sizeof g->name);
        text[kGizmoNameSize] = 0;
    }
    char text[kGizmoNameSize + 1];
};

// The get-name function of a light-weight kind entry; null for a kind with a
// manager or without the function.
using GizFindNameFn = const char* (*)(GIZMO*);
GizFindNameFn GizFind_lightName(const GizmoKindEntry& entry) {
    if (entry.manager || !entry.record || !entry.records)
        return nullptr;
    return entry.record->callbacks.getName;
}

// The count is held to the array's capacity, so a loop up to it stays inside the records. A kind
// without an array counts as empty, whatever its recordCount says.
int32_t GizFind_lightCount(const GizmoKindEntry& entry) {
    if (!entry.records)
        return 0;
    return entry.recordCount < entry.recordCapacity ? entry.recordCount : entry.recordCapacity;
}

// The number after the prefix of a name: an optional '-' and decimal digits
// up to the first other character (no digits: 0). Values past the table
// stay past it without overflowing.
int32_t GizFind_suffixNumber(const char* text) {
    const bool negative = *text == '-';
    if (negative)
        ++text;
    int32_t value = 0;
    // Digits stop being added once the value reaches 2000, which bounds it at 19999: "123456" ends
    // at 12345 and stays outside the table. Leading zeros vanish, so "007" gives 7.
    for (; *text >= '0' && *text <= '9'; ++text)
        if (value < kGizFindNumbers)
            value = value * 10 + (*text - '0');
    return negative ? -value : value;
}

// Marks the number a name gives base; notes an exact match.
void GizFind_markName(const char* name, const char* base, int32_t n, bool* used, bool* taken) {
    // The length test rejects a name shorter than the prefix before name + n is read below.
    if (!name || QoStrNICmp(name, base, n) != 0 || QoStrLen(name) < n)
        return;
    // With base "Door", "Door12" marks 12, while "Door" and "DoorFrame" have no digits and both
    // mark 0. "Door-3" gives -3 and marks nothing.
    const int32_t number = GizFind_suffixNumber(name + n);
    if (number >= 0 && number < kGizFindNumbers)
        used[number] = true;
    // An exact match has also marked 0 just above, so whenever taken is set the first free number
    // is at least 1. Gizmos_NextFreeNumber depends on this to keep 0 as its special result.
    if (name[n] == 0)
        *taken = true;
}

void GizFind_appendAll(GizmoSet* set, GizmoPtrList* list, bool (*keep)(GizmoBase*, const void*),
                       const void* context) {
    if (!list)
        return;
    // The list is emptied before the set is looked at, so a null set leaves an empty list and not
    // the previous result.
    list->Clear();
    const GizFindRange range = GizFind_range(set, -1);
    for (int32_t k = range.first; k < range.end; ++k) {
        // Light kinds have no manager and are passed over, since their records are not GizmoBase
        // objects and cannot go into the list.
        GizmoManager* manager = set->kinds[k].manager;
        for (GizmoBase* g = manager ? manager->gizmos.Head() : nullptr; g; g = g->Next())
            if (keep(g, context))
                list->AddTail(g);
    }
}

// Writes an int32 length (terminator included; 0 for none) and the text.
void GizFind_writeText(const char* text) {
    // A null text and an empty one stay distinct in the file: null is length 0 with no bytes,
    // empty is length 1 followed by its terminator.
    if (!text) {
        BinFileWriteInt(0);
        return;
    }
    const int32_t n = QoStrLen(text) + 1;
    BinFileWriteInt(n);
    BinFileWrite(text, n);
}

// Writes a byte length (terminator included) and the text.
void GizFind_writePrefix(const char* prefix) {
    // The length has to fit one byte with its terminator, so a prefix may have at most 254
    // characters. A two-character prefix is written as 3, the two characters and a zero.
    const int32_t length = QoStrLen(prefix);
    BinFileWriteByte(uint8_t(length + 1));
    BinFileWrite(prefix, length + 1);
}

void GizFind_writeOutputs(GizmoSet* set, GIZMO* gizmo) {
    // The class name goes through a terminated copy because GizFind_writeText measures its text up
    // to the terminator.
    if (const GizmoBase* g = GizFind_asClass(gizmo))
        GizFind_writeText(GizFindName(g).text);
    else
        GizFind_writeText(Gizmo_GetName(gizmo));
    const int32_t count = Gizmo_GetOutputCount(set, gizmo);
    BinFileWriteInt(count);
    for (int32_t i = 0; i < count; ++i)
        GizFind_writeText(Gizmo_GetOutputName(set, gizmo, i));
}

}  // namespace

// ---------------------------------------------------------------------------
// Lookups

GIZMO* Gizmos_FindByName(GizmoSet* set, int32_t kind, const char* name) {
    // The first match wins, in kind order and then in list or array order. Both forms of gizmo are
    // searched, unlike in Gizmos_FindObjectByName, which sees only managed ones.
    if (!name)
        return nullptr;
    const GizFindRange range = GizFind_range(set, kind);
    for (int32_t k = range.first; k < range.end; ++k) {
        const GizmoKindEntry& entry = set->kinds[k];
        if (entry.manager) {
            for (GizmoBase* g = entry.manager->gizmos.Head(); g; g = g->Next())
                if (Gizmo_NameIs(g, name))
                    return g;
        } else if (auto getName = GizFind_lightName(entry)) {
            for (int32_t i = 0; i < GizFind_lightCount(entry); ++i)
                if (const char* own = getName(&entry.records[i]); own && QoStrICmp(own, name) == 0)
                    return &entry.records[i];
        }
    }
    return nullptr;
}

bool Gizmo_NameIs(const GizmoBase* g, const char* name) {
    // The comparison ignores case and covers the whole field, so a longer name with the same start
    // does not match. The name must also be shorter than the field: one of kGizmoNameSize
    // characters or more matches no gizmo. strnlen reads no further than the field size, so name
    // may itself be a name field.
    return QoStrNICmp(g->name, name, kGizmoNameSize) == 0 &&
           strnlen(name, size_t(kGizmoNameSize)) < size_t(kGizmoNameSize);
}

GizmoBase* Gizmos_FindObjectByName(GizmoSet* set, int32_t kind, const char* name) {
    if (!name)
        return nullptr;
    const GizFindRange range = GizFind_range(set, kind);
    for (int32_t k = range.first; k < range.end; ++k) {
        GizmoManager* manager = set->kinds[k].manager;
        for (GizmoBase* g = manager ? manager->gizmos.Head() : nullptr; g; g = g->Next())
            if (Gizmo_NameIs(g, name))
                return g;
    }
    return nullptr;
}

int32_t Gizmos_FindAllByPrefix(GizmoSet* set, int32_t kind, const char* prefix, GizmoBase** out,
                               int32_t max) {
    // An empty prefix would match every gizmo, so it is answered with no results.
    if (!prefix || !prefix[0] || max <= 0 || !out)
        return 0;
    const int32_t n = QoStrLen(prefix);
    int32_t found = 0;
    const GizFindRange range = GizFind_range(set, kind);
    for (int32_t k = range.first; k < range.end && found < max; ++k) {
        GizmoManager* manager = set->kinds[k].manager;
        for (GizmoBase* g = manager ? manager->gizmos.Head() : nullptr; g && found < max;
             g = g->Next())
            if (n <= kGizmoNameSize && QoStrNICmp(g->name, prefix, n) == 0)
                out[found++] = g;
    }
    // The result is the number of entries written and never exceeds max; a result equal to max may
    // mean that further matches were left out.
    return found;
}

GizmoBase* Gizmos_FindBySpellItRecord(GizmoSet* set, const void* record) {
    // Gizmos without a record return null from GetSpellItRecord, so a null argument would
    // otherwise find the first of those.
    if (!record)
        return nullptr;
    const GizFindRange range = GizFind_range(set, -1);
    for (int32_t k = range.first; k < range.end; ++k) {
        GizmoManager* manager = set->kinds[k].manager;
        for (GizmoBase* g = manager ? manager->gizmos.Head() : nullptr; g; g = g->Next())
            if (g->GetSpellItRecord() == record)
                return g;
    }
    return nullptr;
}

GIZMO* Gizmos_FindRecord(GizmoSet* set, int32_t kind, void* pointer) {
    // The kind must be an exact index here; an out-of-range value gives null and does not widen
    // the search to all kinds.
    if (!set || !set->kinds || !pointer || kind < 0 || kind >= set->kindCount)
        return nullptr;
    const GizmoKindEntry& entry = set->kinds[kind];
    // For a managed kind the pointer is taken to be the gizmo already and is returned without a
    // lookup in the list. Only light kinds are searched, by the handle their records hold.
    if (entry.manager)
        return static_cast<GIZMO*>(pointer);
    for (int32_t i = 0; i < GizFind_lightCount(entry); ++i)
        if (entry.records[i].handle == pointer)
            return &entry.records[i];
    return nullptr;
}

void Gizmos_CollectOverlapping(GizmoSet* set, GizmoPtrList* list, GizmoBase* gizmo) {
    if (!list)
        return;
    if (!gizmo) {
        list->Clear();
        return;
    }
    GizFind_appendAll(
        set, list,
        [](GizmoBase* g, const void* context) {
            const GizmoBase* piece = static_cast<const GizmoBase*>(context);
            if (g == piece)
                return false;
            // A gizmo without a level object is judged by its marked link, yet the gizmo itself is
            // what enters the list. With neither, it is left out.
            const GizmoBase* h = g->GetLevelObject() ? g : g->GetMarkedLink();
            // The ranges Param3 to Param4 and Param7 to Param8 must both lie within the piece's,
            // borders included. Against a piece range of 2 to 6, a range of 3 to 6 passes and 5 to
            // 8 does not.
            return h && h->GetParam3() >= piece->GetParam3() &&
                   h->GetParam4() <= piece->GetParam4() && h->GetParam7() >= piece->GetParam7() &&
                   h->GetParam8() <= piece->GetParam8();
        },
        gizmo);
}

void Gizmos_CollectSpellIt(GizmoSet* set, GizmoPtrList* list) {
    GizFind_appendAll(
        set, list, [](GizmoBase* g, const void*) { return g->GetSpellItRecord() != nullptr; },
        nullptr);
}

void Gizmos_CollectByMask(GizmoSet* set, GizmoPtrList* list, int32_t mask) {
    GizFind_appendAll(
        set, list,
        [](GizmoBase* g, const void* context) {
            // One shared bit is enough: mask 6 keeps a savedWord of 2 or 4 but not 1. Mask 0 keeps
            // nothing, so the list ends up empty.
            return (g->savedWord & *static_cast<const int32_t*>(context)) != 0;
        },
        &mask);
}

int32_t Gizmo_InArray(const void* pointer, void* const* array, int32_t count) {
    // A null array is treated as empty. A null pointer is compared like any other value and is
    // found if the array holds a null entry.
    for (int32_t i = 0; array && i < count; ++i)
        if (array[i] == pointer)
            return 1;
    return 0;
}

// ---------------------------------------------------------------------------
// Names

int32_t Gizmos_IsNameUnique(GizmoSet* set, const char* name) {
    if (!name)
        return 1;
    const GizFindRange range = GizFind_range(set, -1);
    for (int32_t k = range.first; k < range.end; ++k) {
        const GizmoKindEntry& entry = set->kinds[k];
        if (entry.manager) {
            // The test of addresses, not text, lets a managed gizmo's own name field be passed in
            // without the gizmo counting as its own duplicate.
            for (GizmoBase* g = entry.manager->gizmos.Head(); g; g = g->Next())
                if (g->name != name && Gizmo_NameIs(g, name))
                    return 0;
        } else if (auto getName = GizFind_lightName(entry)) {
            for (int32_t i = 0; i < GizFind_lightCount(entry); ++i)
                if (const char* own = getName(&entry.records[i]); own && QoStrICmp(own, name) == 0)
                    return 0;
        }
    }
    return 1;
}

int32_t Gizmos_NextFreeNumber(GizmoSet* set, const char* base) {
    if (!base)
        return 0;
    // Base is measured up to its terminator, so it must be a terminated string and not a
    // completely filled name field.
    const int32_t n = QoStrLen(base);
    bool used[kGizFindNumbers] = {};
    bool taken = false;
    const GizFindRange range = GizFind_range(set, -1);
    for (int32_t k = range.first; k < range.end; ++k) {
        GizmoManager* manager = set->kinds[k].manager;
        for (GizmoBase* g = manager ? manager->gizmos.Head() : nullptr; g; g = g->Next())
            if (g->name != base)
                GizFind_markName(GizFindName(g).text, base, n, used, &taken);
    }
    for (int32_t k = range.first; k < range.end; ++k) {
        const GizmoKindEntry& entry = set->kinds[k];
        if (auto getName = GizFind_lightName(entry))
            for (int32_t i = 0; i < GizFind_lightCount(entry); ++i)
                if (const char* own = getName(&entry.records[i]); own != base)
                    GizFind_markName(own, base, n, used, &taken);
    }
    // Base itself is free, so no number is needed, even if numbered names exist. With "Door",
    // "Door1" and "Door3" in the set, base "Door" gives 2; without "Door" it gives 0.
    if (!taken)
        return 0;
    for (int32_t i = 0; i < kGizFindNumbers; ++i)
        if (!used[i])
            return i;
    // All 2000 numbers are used. This is the same 0 as for a free base, so a caller has to tell
    // the two apart with Gizmos_IsNameUnique.
    return 0;
}

int32_t Gizmos_MakeUniqueName(GizmoSet* set, const char* kindPrefix, const char* base, char* out,
                              int32_t size) {
    if (!set || !base || !out || size <= 0)
        return 0;
    // A base that starts with another kind's prefix is refused before out is touched. Only the
    // prefix equal to kindPrefix is exempt; with a null kindPrefix every non-empty prefix is
    // reserved.
    const GizFindRange range = GizFind_range(set, -1);
    for (int32_t k = range.first; k < range.end; ++k) {
        const GizmoTypeRecord* record = set->kinds[k].record;
        if (!record || !record->prefix[0])
            continue;
        if (kindPrefix && QoStrICmp(record->prefix, kindPrefix) == 0)
            continue;
        if (QoStrNICmp(base, record->prefix, QoStrLen(record->prefix)) == 0)
            return 0;
    }
    // Two bytes are held back, for one digit and the terminator. With size 8, "Lantern" is cut to
    // "Lanter", so "Lanter1" fits exactly, while the number 12 would need 8 characters and fails
    // below.
    const int32_t keep = size - 2 > 0 ? size - 2 : 0;
    int32_t length = 0;
    while (length < keep && base[length])
        ++length;
    // Base and out may overlap or be the same buffer. In the second case nothing is copied and the
    // terminator below shortens the name in place.
    if (out != base)
        std::memmove(out, base, size_t(length));
    out[length] = 0;
    // The search uses the shortened name in out, not base, because cutting can make a name collide
    // that was free at full length.
    const int32_t k = Gizmos_NextFreeNumber(set, out);
    if (k <= 0)  // free as it is, or every number taken
        return Gizmos_IsNameUnique(set, out);
    char digits[16];
    QoSNPrintf(digits, sizeof digits, "%d", k);
    if (length + QoStrLen(digits) <= size - 1) {
        std::memcpy(out + length, digits, size_t(QoStrLen(digits)) + 1);
        return 1;
    }
    return 0;  // the number does not fit: the name stays taken
}

// ---------------------------------------------------------------------------
// Operations on one gizmo

const char* Gizmo_GetName(GIZMO* gizmo) {
    // This is the gizmo's own field and not a copy, so a later rename shows through the returned
    // pointer.
    if (GizmoBase* g = GizFind_asClass(gizmo))
        return g->name;
    const GizmoTypeCallbacks* calls = gizmo ? GizFind_calls(nullptr, gizmo) : nullptr;
    return calls && calls->getName ? calls->getName(gizmo) : nullptr;
}

QoVec* Gizmo_GetPosition(GIZMO* gizmo) {
    if (GizmoBase* g = GizFind_asClass(gizmo))
        return &g->position;
    const GizmoTypeCallbacks* calls = gizmo ? GizFind_calls(nullptr, gizmo) : nullptr;
    return calls && calls->getPosition ? calls->getPosition(gizmo) : nullptr;
}

int32_t Gizmo_IsVisible(GizmoSet* set, GIZMO* gizmo) {
    if (!set)
        return 0;
    if (GizmoBase* g = GizFind_asClass(gizmo))
        return (g->flags & kGizmoVisible) ? 1 : 0;
    const GizmoTypeCallbacks* calls = gizmo ? GizFind_calls(set, gizmo) : nullptr;
    return calls && calls->isVisible ? calls->isVisible(gizmo) : 0;
}

int32_t Gizmo_GetOutputCount(GizmoSet* set, GIZMO* gizmo) {
    if (!set || !gizmo)
        return 0;
    if (GizmoBase* g = GizFind_asClass(gizmo))
        return g->GetOutputCount();
    const GizmoTypeCallbacks* calls = GizFind_calls(set, gizmo);
    // A kind without this callback counts as having one output, which matches the single name
    // "default" that Gizmo_GetOutputName gives for it.
    return calls && calls->getOutputCount ? calls->getOutputCount(gizmo) : 1;
}

int32_t Gizmo_GetOutput(GizmoSet* set, GIZMO* gizmo, int32_t index, int32_t force) {
    if (!set || !gizmo)
        return 0;
    if (GizmoBase* g = GizFind_asClass(gizmo))
        return g->GetOutput(index, force);
    const GizmoTypeCallbacks* calls = GizFind_calls(set, gizmo);
    return calls && calls->getOutput ? calls->getOutput(gizmo, index, force) : 0;
}

const char* Gizmo_GetOutputName(GizmoSet* set, GIZMO* gizmo, int32_t index) {
    if (!set || !gizmo)
        return nullptr;
    if (GizmoBase* g = GizFind_asClass(gizmo))
        return g->GetOutputName(index);
    const GizmoTypeCallbacks* calls = GizFind_calls(set, gizmo);
    return calls && calls->getOutputName ? calls->getOutputName(gizmo, index)
                                         : kGizFindDefaultOutput;
}

// When neither a class gizmo nor a getBounds callback is there, the outputs are left untouched, so
// callers need to set them beforehand.
void Gizmo_GetBounds(GIZMO* gizmo, QoVec* outMin, QoVec* outMax) {
    if (GizmoBase* g = GizFind_asClass(gizmo)) {
        g->GetBounds(outMin, outMax);
        return;
    }
    const GizmoTypeCallbacks* calls = gizmo ? GizFind_calls(nullptr, gizmo) : nullptr;
    if (calls && calls->getBounds)
        calls->getBounds(gizmo, outMin, outMax);
}

int32_t Gizmo_Activate(GizmoSet* set, GIZMO* gizmo, int32_t on) {
    if (!set || !gizmo)
        return 0;
    if (GizmoBase* g = GizFind_asClass(gizmo)) {
        // Switching on shows the gizmo before it is made active; switching off leaves its
        // visibility alone. Gizmo_SetVisibility is the mirror of this: hiding deactivates first,
        // and showing does not activate.
        if (on)
            g->SetVisible(1);
        return g->SetActive(on);
    }
    const GizmoTypeCallbacks* calls = GizFind_calls(set, gizmo);
    // A kind that cannot be activated returns before setVisible, so a failed request does not
    // leave the gizmo shown.
    if (!calls || !calls->activate)
        return 0;
    if (on && calls->setVisible)
        calls->setVisible(gizmo, 1);
    return calls->activate(gizmo, on);
}

int32_t Gizmo_SetVisibility(GizmoSet* set, GIZMO* gizmo, int32_t on) {
    if (!set || !gizmo)
        return 0;
    if (GizmoBase* g = GizFind_asClass(gizmo)) {
        if (!on)
            g->SetActive(0);
        g->SetVisible(on);
        return 1;
    }
    const GizmoTypeCallbacks* calls = GizFind_calls(set, gizmo);
    if (!calls || !calls->setVisible)
        return 0;
    // A kind without an activate function can still be hidden; only setVisible is required here.
    if (!on && calls->activate)
        calls->activate(gizmo, 0);
    return calls->setVisible(gizmo, on);
}

int32_t Gizmo_SetFinished(GizmoSet* set, GIZMO* gizmo, int32_t finished, int32_t hide) {
    if (!set || !gizmo)
        return 0;
    const int32_t flags = 2 | (hide ? 4 : 0);
    GizmoBase* g = GizFind_asClass(gizmo);
    const GizmoTypeCallbacks* calls = g ? nullptr : GizFind_calls(set, gizmo);
    if (!g && (!calls || !calls->setFinished))
        return 0;
    // One wrapper serves both forms of gizmo, so the two-call sequence below is written once. The
    // check above guarantees that the callback exists when g is null.
    auto call = [&](int32_t f) {
        return g ? g->SetFinished(finished, f) : calls->setFinished(gizmo, finished, f);
    };
    // The setter is called twice, first with bit 0 added and then without it: 3 then 2, or 7 then
    // 6 when hide is set. A zero from the first call ends the operation before the second call and
    // before any change of visibility.
    if (!call(flags | 1))
        return 0;
    const int32_t result = call(flags);
    // With hide set, visibility follows the opposite of finished: finishing hides and deactivates
    // the gizmo, and undoing it shows the gizmo again. The value returned is then that of the
    // visibility change.
    return hide ? Gizmo_SetVisibility(set, gizmo, finished ? 0 : 1) : result;
}

int32_t Gizmo_Place(GIZMO* gizmo, const QoVec* position, int32_t word0, int32_t word1,
                    int32_t word2, int32_t, int32_t word3, int32_t word4) {
    // Only class gizmos that have a manager can be placed; light records give 0. The unnamed
    // parameter is ignored, and the manager gets the constants 1.0f and 0.0f in its place and at
    // the end.
    GizmoBase* g = GizFind_asClass(gizmo);
    if (!g || !g->manager)
        return 0;
    return g->manager->PlaceGizmo(g, position, word0, word1, word2, 1.0f, word3, word4, 0.0f) ? 1
                                                                                              : 0;
}

// ---------------------------------------------------------------------------
// Tools export

int32_t GizmoOutputs_Export(GizmoSet* set, const char* fileName, const char* const* objectNames,
                            int32_t objectCount) {
    const GizmoTypeRegistry* registry = GizmoTypes_Registry;
    if (!registry || !set || !fileName || !fileName[0])
        return 0;
    if (QoFileExists(fileName)) {
        // Without its copy the old file is not overwritten.
        char backup[512];
        // The backup path must fit with its ".bak", so a file name of more than 507 characters
        // ends the export before anything is written.
        if (QoSNPrintf(backup, sizeof backup, "%s.bak", fileName) >= int(sizeof backup) ||
            !BinFileCopyFile(fileName, backup))
            return 0;
    }
    // The file is little-endian whatever the swap switch says.
    const int32_t savedSwap = g_binFileSwap;
    g_binFileSwap = 0;
    BinFileSetNextSource(kBinFileSourceFile);
    if (!BinFileOpen(fileName, kBinFileWrite)) {
        g_binFileSwap = savedSwap;
        return 0;
    }
    // The kinds are counted from the registry, not the set, so the number of sections matches the
    // header even when the set has fewer; a kind the set does not have is written with a count of
    // 0.
    const int32_t kindCount = registry->count;
    BinFileWriteInt(kGizmoOutputsExportVersion);
    BinFileWriteInt(kindCount);
    int32_t specialKind = -1;
    for (int32_t k = 0; k < kindCount; ++k) {
        const GizmoTypeRecord& record = registry->kinds[k];
        if (QoStrICmp(record.typeName, "QoSpecial") == 0 && specialKind < 0)
            specialKind = k;
        GizFind_writeText(record.typeName);
        GizFind_writePrefix(record.prefix);
        const GizmoKindEntry* entry = set->kinds && k < set->kindCount ? &set->kinds[k] : nullptr;
        if (entry && entry->manager) {
            // The count stands before the entries in the file, so the list is walked once to count
            // and again to write.
            int32_t count = 0;
            for (GizmoBase* g = entry->manager->gizmos.Head(); g; g = g->Next())
                ++count;
            BinFileWriteInt(count);
            for (GizmoBase* g = entry->manager->gizmos.Head(); g; g = g->Next())
                GizFind_writeOutputs(set, g);
        } else {
            const int32_t count = entry ? GizFind_lightCount(*entry) : 0;
            BinFileWriteInt(count);
            for (int32_t i = 0; i < count; ++i)
                GizFind_writeOutputs(set, &entry->records[i]);
        }
    }
    if (specialKind >= 0) {
        const GizmoTypeRecord& record = registry->kinds[specialKind];
        GizFind_writePrefix(record.prefix);
        GIZMO temporary;
        // No real gizmo is needed for this block: the callbacks are asked through a temporary
        // record that is given only its kind index. The block is absent from the file if no kind
        // has the type name.
        temporary.kindIndex = uint8_t(specialKind);
        const GizmoTypeCallbacks& calls = record.callbacks;
        const int32_t count = calls.getOutputCount ? calls.getOutputCount(&temporary) : 1;
        // The count is stored in one byte, and the loop uses the same limited value, so the names
        // always agree with it: 300 outputs are written as 255 followed by 255 names.
        const int32_t written = count < 0 ? 0 : count > 255 ? 255 : count;
        BinFileWriteByte(uint8_t(written));
        for (int32_t i = 0; i < written; ++i)
            GizFind_writeText(calls.getOutputName ? calls.getOutputName(&temporary, i)
                                                  : kGizFindDefaultOutput);
    }
    const int32_t objects = objectNames && objectCount > 0 ? objectCount : 0;
    BinFileWriteInt(objects);
    for (int32_t i = 0; i < objects; ++i)
        GizFind_writeText(objectNames[i]);
    // The result of closing decides success, and the swap switch is put back only after the stream
    // is closed.
    const int32_t stored = BinFileClose();
    g_binFileSwap = savedSwap;
    return stored ? 1 : 0;
}
