// The property accessors and property lists of the AI level objects:
// locators, locator sets, locator links, areas, creatures and doors.
//
// A value moves through a buffer laid out as the property's type: integers
// as wide as the type ("Char" 1, "Short" 2, "Int" 4, "Int64" 8), floats,
// vectors of three or four floats, 4 x 4 matrices, strings with their zero.
// A buffer too small for the value moves nothing. Strings from a buffer are
// read up to its end and cut to the field's length.
#include "dovidaz/ai/NavEdRefs.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdCommon.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// It has one entry more than the sets it takes, so a full table still ends in an empty entry.
// AIConvexLocator_SetTable hands out this same storage, so a later rebuild changes what a holder
// of the pointer reads.
constinit AILocatorSetBit g_placeRefsSetTable[kAILocatorSetTableSize + 1] = {};

// Longest texts kept: fixed names, locator long names, link and door long
// names, edge groups, AI type names.
constexpr int32_t kPlaceRefsLocatorName = 159;
// With the closing zero this makes 250, the length given in the "Name" rows of areas, links and
// doors. The setters size their text buffers from it.
constexpr int32_t kPlaceRefsLongName = 249;
// 31 characters and the zero fill the 32 of the "Edge Group" row; the link setter also cuts its
// text at this index.
constexpr int32_t kPlaceRefsGroupName = 31;
// Likewise one less than the 32 of the "AI Type Name" row.
constexpr int32_t kPlaceRefsTypeName = 31;

// The AI manager of the level editor's current scene; none outside 0 to 119.
AIManager* PlaceRefs_current() { return NavEd_ManagerOf(g_levelEditor.currentSceneSlot); }

// ---- Buffers ---------------------------------------------------------------

// The width of an integer property: its type's size when 1, 2 or 8, else 4.
int32_t PlaceRefs_intWidth(const EdRef* ref) {
    // A size outside the four widths falls back to 4, so the integer helpers get 1, 2, 4 or 8. The
    // setters also return this number as the bytes taken, which keeps reading and reporting in
    // step.
    const int32_t width = ref->ElementSize();
    return width == 1 || width == 2 || width == 8 ? width : 4;
}

// The value travels as 64 bits so that the "Int64" mask of locator sets can share this path with
// the narrower properties.
int32_t PlaceRefs_putInt(const EdRef* ref, void* destination, int32_t size, int64_t value) {
    return NavEdRef_PutInt(destination, size, value, PlaceRefs_intWidth(ref));
}

// Sign-extended from the property's width; false when the buffer is short.
bool PlaceRefs_getInt(const EdRef* ref, const void* source, int32_t size, int64_t* out) {
    // Sign extension is what makes "none" work at every width: 0xFFFF in a "Short" arrives as -1
    // and fails the callers' tests for an index of at least 0.
    return NavEdRef_GetInt(source, size, PlaceRefs_intWidth(ref), out);
}

// Three floats, or four for a property of 16-byte elements.
int32_t PlaceRefs_vecWidth(const EdRef* ref) { return ref->ElementSize() == 16 ? 16 : 12; }

// w is 1 unless the caller passes its own, as locator sets and doors do for their "Vec4" position.
// A 12-byte property moves x, y and z alone, so w then has no effect.
int32_t PlaceRefs_putVec(const EdRef* ref, void* destination, int32_t size, float x, float y,
                         float z, float w = 1.0f) {
    VuVec v;
    v.Set(x, y, z, w);
    return NavEdRef_PutVec(destination, size, v, PlaceRefs_vecWidth(ref));
}

// The matrix moves as one block of 64 bytes, the same size the matrix setters report as taken.
int32_t PlaceRefs_putMtx(void* destination, int32_t size, const VuMtx& m) {
    return NavEdRef_Put(destination, size, &m, int32_t(sizeof(VuMtx)));
}

// On failure out keeps what it held, so callers return before they use it.
bool PlaceRefs_getMtx(const void* source, int32_t size, VuMtx* out) {
    if (!source || size < int32_t(sizeof(VuMtx)))
        return false;
    // Copied byte by byte, since a raw buffer need not be aligned for a matrix.
    std::memcpy(out, source, sizeof(VuMtx));
    return true;
}

// The buffer's text, ended by its zero or the buffer's end, cut to the
// capacity of out (its length less one). False without a buffer.
template <size_t N>
bool PlaceRefs_getString(const void* source, int32_t size, char (&out)[N]) {
    // The size is tested before the cast to size_t below, where a negative one would become a huge
    // limit for strnlen.
    if (!source || size < 1)
        return false;
    // The search stops at the buffer's end, so a text without a zero is accepted: "Gate" in a
    // 4-byte buffer gives length 4. With N = 16 a text of 20 characters is cut to 15 and its zero
    // goes to out[15].
    const size_t length = strnlen(static_cast<const char*>(source), size_t(size));
    const size_t kept = length < N - 1 ? length : N - 1;
    std::memcpy(out, source, kept);
    out[kept] = '\0';
    // A cut text still counts as success; the callers then return the whole source size, not the
    // number of characters kept.
    return true;
}

int32_t PlaceRefs_putFixedName(void* destination, int32_t size,
                               const char (&name)[kAIRecordNameSize], int32_t longest) {
    // The extra character leaves room for the zero after a name that fills its whole field.
    char text[kAIRecordNameSize + 1];
    AIRecordName_Get(name, text);
    return NavEdRef_PutString(destination, size, text, longest);
}

// ---- Angles and matrices ---------------------------------------------------

// Rotation about y by the yaw, translation the position.
VuMtx PlaceRefs_yawMatrix(int32_t yaw, const QoVec& position) {
    // The result holds no size, so a scale handle that starts from it has columns of length 1. The
    // lengths in the matrix that comes back are then the factors to apply to the object's size.
    VuMtx m;
    AIYawMatrix(&m, yaw, position);
    return m;
}

// The yaw of the matrix's first row, to the nearest unit (a matrix read
// from the yaw gives that yaw back).
int32_t PlaceRefs_matrixYaw(const VuMtx& m) {
    // atan2 uses just the ratio and signs of the two elements, so a uniform scale of the row does
    // not change the angle: first elements of 1 or 2 with a third of 0 both give yaw 0. A first
    // element of 0 with a third of -1 gives a quarter turn.
    const float radians = std::atan2(-m.m[0][2], m.m[0][0]);
    const float units = radians * kQoRadToAng;
    // Half a unit is added away from zero, so that dropping the fraction rounds to the nearest on
    // both sides: 99.7 becomes 100.2 and then 100, -99.7 becomes -100.2 and then -100.
    return QoAngFromUnits(units < 0.0f ? units - 0.5f : units + 0.5f);
}

// Length of column j of the matrix's upper 3 x 3.
float PlaceRefs_column(const VuMtx& m, int32_t j) {
    // A length is not negative, so a mirrored axis does not turn a size component negative. A
    // column of (0, 3, 4) gives 5, and a length of 1 leaves the size as it is.
    return QoSqrt(m.m[0][j] * m.m[0][j] + m.m[1][j] * m.m[1][j] + m.m[2][j] * m.m[2][j]);
}

// The size scaled by the scale handle's matrix with the yaw taken out:
// M' = M x R(-yaw), each size component times the length of its column.
void PlaceRefs_scaleSize(const VuMtx& m, int32_t yaw, float* x, float* y, float* z) {
    // With M = S x R(yaw) and S scaling x by 2, the product is S again; its columns are 2, 1 and 1
    // long, and a size of (10, 20, 30) becomes (20, 20, 30). With the yaw left in, a turn of 45
    // degrees would spread the factor over x and z, about 1.58 on each.
    VuMtx r;
    QoMtxSetRotY(&r, -yaw);
    VuMtx product;
    // Only the upper 3 x 3 is needed here, as PlaceRefs_column reads nothing else of the product.
    QoMtxMul3x3(&product, &m, &r);
    *x *= PlaceRefs_column(product, 0);
    *y *= PlaceRefs_column(product, 1);
    *z *= PlaceRefs_column(product, 2);
}

// ---- References ------------------------------------------------------------

int32_t PlaceRefs_indexOf(AIManager* manager, AIConvexLocator* locator) {
    // -1 stands for no locator as well as for no manager. PlaceRefs_locatorAt turns it back into
    // null, so an empty reference survives a read followed by a write.
    return manager && locator ? manager->IndexOfLocator(locator) : -1;
}

AIConvexLocator* PlaceRefs_locatorAt(AIManager* manager, int64_t index) {
    // The range is tested on the 64-bit value, before the cast: 0x100000000 would otherwise shrink
    // to 0 and name the first locator.
    if (!manager || index < 0 || index > INT32_MAX)
        return nullptr;
    return manager->GetLocatorByIndex(int32_t(index));
}

AIConvexLocator* PlaceRefs_locatorBySaveId(AIManager* manager, int64_t id) {
    // Unlike a list index, an id may be negative here; just the values that do not fit 32 bits are
    // refused before the cast.
    if (!manager || id < INT32_MIN || id > INT32_MAX)
        return nullptr;
    return manager->FindLocatorBySaveId(int32_t(id));
}

// A creature's locator record's place in the manager's list; -1 for none.
int32_t PlaceRefs_recordIndex(AIManager* manager, const AILOCATOR* record) {
    // Only the manager's locators are ever set there.
    return manager && record ? manager->IndexOfLocator(static_cast<const AIConvexLocator*>(record))
                             : -1;
}

int32_t PlaceRefs_setRecordIndex(AIManager* manager, const AILOCATORSET* record) {
    // The cast down needs the record to be one of the manager's own sets. The creature setter
    // below keeps to that, as it stores what GetLocatorSetByIndex returns.
    return manager && record
               ? manager->IndexOfLocatorSet(static_cast<const AIConvexLocatorSet*>(record))
               : -1;
}

// The save index a locator is written with: its place in its scene's list.
int32_t PlaceRefs_saveIndex(AIConvexLocator* locator) {
    // 0xFFFF is the 16-bit mark for no index, and a null locator is given the same mark. Turning
    // it into -1 matters for 4-byte properties, where it would otherwise be written as the
    // valid-looking 65535.
    const uint16_t index = locator ? locator->GetSaveIndex() : uint16_t(0xFFFF);
    return index == 0xFFFF ? -1 : int32_t(index);
}

// ---- Host type callbacks ---------------------------------------------------

// The type's name, "NO CHARACTER" without the callback or an answer.
const char* PlaceRefs_typeName(int32_t type) {
    // The host may leave the callback unset, so the pointer is tested before the call. The result
    // is a real string in each case, and callers need no null test.
    const char* name = AIHost_TypeName ? AIHost_TypeName(type) : nullptr;
    return name ? name : "NO CHARACTER";
}

// The editor's entry of the type: the list index of its name, 255 without
// the callback.
int32_t PlaceRefs_typeEntry(int32_t type) {
    if (!AIHost_KindMaskByName)
        return 255;
    // The entry is the low byte of the mask, so 0x0203 gives 3. The creature setter for "AI Type"
    // takes such an entry back through AIHost_KindType.
    return int32_t(AIHost_KindMaskByName(PlaceRefs_typeName(type)) & 0xFFu);
}

}  // namespace

// ---------------------------------------------------------------------------
// The locator-set table

void AIConvexLocator_RebuildSetTable() {
    // The counter outlives the loop because it then marks the end of the table. Without a manager
    // it stays 0 and the table reads as empty.
    int32_t i = 0;
    if (AIManager* manager = PlaceRefs_current())
        for (AIConvexLocatorSet* set = manager->locatorSets.Head();
             set && i < kAILocatorSetTableSize; set = set->Next(), ++i) {
            char name[kAIRecordNameSize + 1];
            AIRecordName_Get(set->fixedName, name);
            std::memcpy(g_placeRefsSetTable[i].name, name, sizeof name);
            // Bit i belongs to the set at place i in the manager's list, so the third set has mask
            // 4. Adding, removing or reordering sets gives the bits another meaning, and a mask is
            // valid only for the list it was built from. The 64-bit one is needed for shifts of 32
            // and more.
            g_placeRefsSetTable[i].mask = uint64_t(1) << i;
        }
    // Entries behind this one are not cleared and may hold names from a longer, earlier list, so
    // readers have to stop at the first empty entry.
    g_placeRefsSetTable[i] = AILocatorSetBit{};
}

// This does not rebuild the table: the content is that of the last
// AIConvexLocator_RebuildSetTable, which the "Locator Sets" property of a locator also runs when
// it is read or written.
const AILocatorSetBit* AIConvexLocator_SetTable() { return g_placeRefsSetTable; }

void PlaceRefsResetForTests() {
    // Clears the entries behind the end mark too, which a rebuild would leave as they are.
    for (AILocatorSetBit& entry : g_placeRefsSetTable)
        entry = AILocatorSetBit{};
}

// ---------------------------------------------------------------------------
// Areas

int32_t EdRefAIConvexArea::GetValue(void* object, int32_t type, void* destination,
                                    int32_t destinationSize) {
    // Properties listed with NavEdRefCode carry a number that picks a case below. Those listed by
    // field offset have none and go to the base class. The other accessor classes here begin the
    // same way.
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::GetValue(object, type, destination, destinationSize);
    // An object that does not convert to an area moves nothing, and 0 bytes tells the caller so.
    auto* area = NavEd_As<AIConvexArea>(object);
    if (!area)
        return 0;
    const QoVec& p = area->position;
    switch (id) {
        case 1:
            return PlaceRefs_putFixedName(destination, destinationSize, area->fixedName,
                                          kPlaceRefsLongName);
        case 2:
            return PlaceRefs_putVec(this, destination, destinationSize, p.x, p.y, p.z);
        case 3:
            return PlaceRefs_putVec(this, destination, destinationSize, area->size.x, area->size.y,
                                    area->size.z);
        // The yaw is first cut to 16 bits and then read as signed, so 0xC000 becomes -16384 and
        // gives -90 degrees, not 270.
        case 4:
            // A signed 16-bit angle: -180 to 180 degrees.
            return NavEdRef_PutFloat(destination, destinationSize,
                                     AIYawToDegrees(int16_t(uint16_t(area->yaw))));
        // This and the next case give single components of the size that case 3 writes whole:
        // "Height" is y and "Radius" is x.
        case 5:
            return NavEdRef_PutFloat(destination, destinationSize, area->size.y);
        case 6:
            return NavEdRef_PutFloat(destination, destinationSize, area->size.x);
        // Both handles start from the same matrix. The scale handle thus begins again at factor 1
        // on each read, whatever size the area has reached.
        case 8:
        case 9:
            return PlaceRefs_putMtx(destination, destinationSize,
                                    PlaceRefs_yawMatrix(area->yaw, area->position));
        default:
            return 0;
    }
}

int32_t EdRefAIConvexArea::SetValue(void* object, int32_t type, const void* source,
                                    int32_t sourceSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::SetValue(object, type, source, sourceSize);
    auto* area = NavEd_As<AIConvexArea>(object);
    if (!area)
        return 0;
    float f = 0.0f;
    VuVec v;
    VuMtx m;
    switch (id) {
        case 1: {
            char text[kPlaceRefsLongName + 1];
            if (!PlaceRefs_getString(source, sourceSize, text))
                return 0;
            area->SetNames(text);
            return sourceSize;
        }
        case 2:
            if (!NavEdRef_GetPoint(source, sourceSize, &v))
                return 0;
            area->SetPosition(v.x, v.y, v.z);
            // Three floats are reported as taken, even if the buffer holds more.
            return 12;
        case 3:
            if (!NavEdRef_GetPoint(source, sourceSize, &v))
                return 0;
            area->size = {v.x, v.y, v.z};
            return 12;
        case 4:
            if (!NavEdRef_GetFloat(source, sourceSize, &f))
                return 0;
            area->SetYawDegrees(f);
            return 4;
        case 5:
        // Both ids take one float; the id then picks y for 5 and x for 6, and the other components
        // stay as they are.
        case 6:
            if (!NavEdRef_GetFloat(source, sourceSize, &f))
                return 0;
            (id == 5 ? area->size.y : area->size.x) = f;
            return 4;
        case 8:
            if (!PlaceRefs_getMtx(source, sourceSize, &m))
                return 0;
            // Just the turn is used; the translation in the matrix is ignored, as the position has
            // a property of its own.
            area->yaw = PlaceRefs_matrixYaw(m);
            return 64;
        case 9:
            if (!PlaceRefs_getMtx(source, sourceSize, &m))
                return 0;
            // The yaw taken out is the area's present one, so the matrix must have been made with
            // that yaw. The factors apply to the present size: a matrix with factor 2 on x,
            // written twice, takes 10 to 20 and then to 40.
            PlaceRefs_scaleSize(m, area->yaw, &area->size.x, &area->size.y, &area->size.z);
            return 64;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------
// Creatures

int32_t EdRefAIConvexCreature::GetValue(void* object, int32_t type, void* destination,
                                        int32_t destinationSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::GetValue(object, type, destination, destinationSize);
    auto* creature = NavEd_As<AIConvexCreature>(object);
    if (!creature)
        return 0;
    const QoVec& p = creature->position;
    VuMtx m;
    switch (id) {
        case 1:
            return PlaceRefs_putVec(this, destination, destinationSize, p.x, p.y, p.z);
        case 2:
            creature->GetMatrix(&m);
            return PlaceRefs_putMtx(destination, destinationSize, m);
        case 3:
            return NavEdRef_PutFloat(destination, destinationSize, creature->GetYawDegrees());
        case 4:
            return PlaceRefs_putFixedName(destination, destinationSize, creature->fixedName,
                                          kAIRecordNameSize);
        case 5:
            return PlaceRefs_putFixedName(destination, destinationSize, creature->scriptName,
                                          kAIRecordNameSize);
        // The number moved is the entry in the editor's type list, not the stored type. Case 16
        // gives the same type as a name.
        case 6:
            return PlaceRefs_putInt(this, destination, destinationSize,
                                    PlaceRefs_typeEntry(creature->characterType));
        // The pointer goes out as a place in the current scene's list, so the number holds only
        // while that list keeps its order.
        case 7:
            return PlaceRefs_putInt(this, destination, destinationSize,
                                    PlaceRefs_recordIndex(PlaceRefs_current(), creature->locator));
        case 8:
            return PlaceRefs_putInt(
                this, destination, destinationSize,
                PlaceRefs_recordIndex(PlaceRefs_current(), creature->respawnLocator));
        // Cases 11 to 14 move values whose setter keeps 8 bits, while their rows are "Int". They
        // are listed by number for that reason: a 4-byte access at the field's offset would not
        // match an 8-bit value.
        case 11:
            return PlaceRefs_putInt(this, destination, destinationSize, creature->creatureCount);
        case 12:
            return PlaceRefs_putInt(this, destination, destinationSize, creature->creaturesPerRow);
        case 13:
            return PlaceRefs_putInt(this, destination, destinationSize, creature->assignedSet);
        case 14:
            return PlaceRefs_putInt(this, destination, destinationSize,
                                    creature->activateDifficulty);
        // A set that is still waiting in pendingSetIndex is not seen here; the answer is -1 until
        // locatorSet itself is filled.
        case 15:
            return PlaceRefs_putInt(
                this, destination, destinationSize,
                PlaceRefs_setRecordIndex(PlaceRefs_current(), creature->locatorSet));
        case 16:
            return NavEdRef_PutString(destination, destinationSize,
                                      PlaceRefs_typeName(creature->characterType),
                                      kPlaceRefsTypeName);
        default:
            return 0;
    }
}

int32_t EdRefAIConvexCreature::SetValue(void* object, int32_t type, const void* source,
                                        int32_t sourceSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::SetValue(object, type, source, sourceSize);
    auto* creature = NavEd_As<AIConvexCreature>(object);
    if (!creature)
        return 0;
    VuVec v;
    VuMtx m;
    float f = 0.0f;
    int64_t n = 0;
    switch (id) {
        case 1:
            if (!NavEdRef_GetPoint(source, sourceSize, &v))
                return 0;
            creature->SetPosition(v, false);
            return 12;
        case 2:
            if (!PlaceRefs_getMtx(source, sourceSize, &m))
                return 0;
            // The yaw comes from the matrix's first row alone, and the creature's position is left
            // to case 1.
            creature->yaw = PlaceRefs_matrixYaw(m);
            return 64;
        case 3:
            if (!NavEdRef_GetFloat(source, sourceSize, &f))
                return 0;
            creature->SetYawDegrees(f);
            // Runs after the new yaw is stored, so that the creature is placed again with that
            // yaw.
            creature->Relocate();
            return 4;
        case 4:
        case 5: {
            // The buffer is as long as the name field, which leaves one character less than the
            // field for the text. Both names share the code, and the id picks the field.
            char text[kAIRecordNameSize];
            if (!PlaceRefs_getString(source, sourceSize, text))
                return 0;
            AIRecordName_Set(id == 4 ? creature->fixedName : creature->scriptName, text);
            return sourceSize;
        }
        case 16: {
            char text[kPlaceRefsTypeName + 1];
            if (!PlaceRefs_getString(source, sourceSize, text))
                return 0;
            // A name the host does not know keeps the type.
            if (AIHost_TypeByName) {
                // The text must already end in a zero here, which PlaceRefs_getString has seen to;
                // -1 is the host's answer for an unknown name.
                const int32_t found = AIHost_TypeByName(text);
                if (found != -1)
                    creature->characterType = int16_t(found);
            }
            // The text counts as taken even when the type stayed as it was, so a caller that moves
            // on by this number steps over an unknown name.
            return sourceSize;
        }
        // What is left should be an integer, so one read below serves all those cases. An unknown
        // number also passes through that read and is turned down by the second switch.
        default:
            break;
    }
    if (!PlaceRefs_getInt(this, source, sourceSize, &n))
        return 0;
    // May be null. The reference cases below then store null, and no list is searched.
    AIManager* manager = PlaceRefs_current();
    switch (id) {
        case 6:
            // The number read is an entry in the editor's list and has to go through the host to
            // become a type. Without the callback the type becomes 255, the same value
            // PlaceRefs_typeEntry gives in that case.
            creature->characterType =
                AIHost_KindType ? int16_t(AIHost_KindType(int32_t(n))) : int16_t(255);
            break;
        case 7:
            // A negative index clears the reference, so the -1 that GetValue writes for no locator
            // comes back as none.
            creature->locator = PlaceRefs_locatorAt(manager, n);
            break;
        case 8:
            creature->respawnLocator = PlaceRefs_locatorAt(manager, n);
            break;
        case 11:
            creature->creatureCount = uint8_t(n);
            break;
        case 12:
            creature->creaturesPerRow = uint8_t(n);
            break;
        case 13:
            creature->assignedSet = uint8_t(n);
            break;
        case 14:
            creature->activateDifficulty = uint8_t(n);
            break;
        case 15:
            // Index 3 in a scene with two sets read so far gives a null locatorSet and a
            // pendingSetIndex of 3. An index that finds its set, or -1, puts pendingSetIndex back
            // to -1, so an older wait does not override the newer value.
            creature->locatorSet = manager && n >= 0 && n <= INT32_MAX
                                       ? manager->GetLocatorSetByIndex(int32_t(n))
                                       : nullptr;
            // A scene's sets are read after its creatures: a place with no
            // set yet is kept for the end of the load.
            creature->pendingSetIndex =
                manager && !creature->locatorSet && n >= 0 && n <= INT32_MAX ? int32_t(n) : -1;
            break;
        default:
            return 0;
    }
    // The fields differ in width, but the caller is told the property's width, which is what was
    // read from the buffer.
    return PlaceRefs_intWidth(this);
}

// ---------------------------------------------------------------------------
// Locators

int32_t EdRefAIConvexLocator::GetValue(void* object, int32_t type, void* destination,
                                       int32_t destinationSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::GetValue(object, type, destination, destinationSize);
    auto* locator = NavEd_As<AIConvexLocator>(object);
    if (!locator)
        return 0;
    const QoVec& p = locator->position;
    switch (id) {
        case 1:
            return PlaceRefs_putVec(this, destination, destinationSize, p.x, p.y, p.z);
        case 2:
            return NavEdRef_PutFloat(destination, destinationSize, locator->GetYawDegrees());
        case 3:
            return NavEdRef_PutString(destination, destinationSize, locator->GetLongName(),
                                      kPlaceRefsLocatorName);
        // A locator without a graph node gives -1. The value can be read only: SetValue has no
        // case 4 and answers 0.
        case 4:
            return PlaceRefs_putInt(this, destination, destinationSize,
                                    locator->graphNode ? locator->graphNode->index : -1);
        case 5:
            return PlaceRefs_putInt(this, destination, destinationSize, locator->flags);
        case 7:
        case 8:
            return PlaceRefs_putMtx(destination, destinationSize,
                                    PlaceRefs_yawMatrix(locator->yaw, locator->position));
        case 9:
            // Also without a counterpart in SetValue; the radius is changed through the field
            // itself or the scale handle.
            return NavEdRef_PutFloat(destination, destinationSize, locator->GetBoundRadius());
        case 10: {
            // Rebuilt together with the mask, so that the names in the table belong to the bits
            // written here.
            AIConvexLocator_RebuildSetTable();
            uint64_t mask = 0;
            if (AIManager* manager = PlaceRefs_current()) {
                int32_t i = 0;
                // The walk must keep the order and the limit of the table's rebuild, or bits and
                // names part ways. A locator in the first and third sets gives 1 + 4 = 5. Sets
                // past the table's size have no bit and do not show.
                for (AIConvexLocatorSet* set = manager->locatorSets.Head();
                     set && i < kAILocatorSetTableSize; set = set->Next(), ++i)
                    if (set->MemberIndex(locator) >= 0)
                        mask |= uint64_t(1) << i;
            }
            // The cast keeps all 64 bits; a set top bit only makes the number look negative, and
            // SetValue casts it back to unsigned.
            return PlaceRefs_putInt(this, destination, destinationSize, int64_t(mask));
        }
        case 11:
            return PlaceRefs_putInt(this, destination, destinationSize,
                                    PlaceRefs_saveIndex(locator));
        default:
            return 0;
    }
}

int32_t EdRefAIConvexLocator::SetValue(void* object, int32_t type, const void* source,
                                       int32_t sourceSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::SetValue(object, type, source, sourceSize);
    auto* locator = NavEd_As<AIConvexLocator>(object);
    if (!locator)
        return 0;
    VuVec v;
    VuMtx m;
    float f = 0.0f;
    int64_t n = 0;
    switch (id) {
        case 1:
            if (!NavEdRef_GetPoint(source, sourceSize, &v))
                return 0;
            locator->SetPosition(v, false);
            return 12;
        case 2:
            if (!NavEdRef_GetFloat(source, sourceSize, &f))
                return 0;
            locator->SetYawDegrees(f);
            return 4;
        case 3: {
            char text[kPlaceRefsLocatorName + 1];
            if (!PlaceRefs_getString(source, sourceSize, text))
                return 0;
            locator->SetNames(text);
            return sourceSize;
        }
        case 5:
            if (!PlaceRefs_getInt(this, source, sourceSize, &n))
                return 0;
            locator->flags = uint32_t(n);
            // Writing the flags reaches beyond this locator: their lowest bit is also passed on as
            // the snap default, so flags of 5 pass true and flags of 4 pass false.
            AIConvexLocator_SetSnapDefault((n & 1) != 0);
            return PlaceRefs_intWidth(this);
        case 7: {
            // The handle's matrix keeps the yaw: the columns scale radius
            // and height; of the two radius candidates the one that moved
            // further wins (the third column's on a tie).
            if (!PlaceRefs_getMtx(source, sourceSize, &m))
                return 0;
            // The old radius is kept for both candidates and for the comparison. With radius 10
            // and columns of 1.2 and 0.5 the candidates are 12 and 5; they moved by 2 and 5, so 5
            // is taken.
            const float old = locator->radius;
            const float r = old * PlaceRefs_column(m, 0);
            const float h = locator->height * PlaceRefs_column(m, 1);
            const float r2 = old * PlaceRefs_column(m, 2);
            locator->radius = QoFabs(r - old) > QoFabs(r2 - old) ? r : r2;
            locator->height = h;
            return 64;
        }
        case 8:
            if (!PlaceRefs_getMtx(source, sourceSize, &m))
                return 0;
            locator->yaw = PlaceRefs_matrixYaw(m);
            return 64;
        case 10: {
            if (!PlaceRefs_getInt(this, source, sourceSize, &n))
                return 0;
            AIConvexLocator_RebuildSetTable();
            AIManager* manager = PlaceRefs_current();
            // Without a manager there are no sets to join or leave, yet the value was read and
            // counts as taken.
            if (!manager)
                return PlaceRefs_intWidth(this);
            int32_t i = 0;
            // The new mask replaces the old membership: 5 puts the locator in the first and third
            // sets and takes it out of the second. Sets past the table's size keep theirs. Next is
            // read after the body, so changing the members must leave the set itself in the list.
            for (AIConvexLocatorSet* set = manager->locatorSets.Head();
                 set && i < kAILocatorSetTableSize; set = set->Next(), ++i) {
                // Membership is tested just before a removal. A set bit calls AddLocator even for
                // a locator that is already a member, so the result relies on how that call treats
                // a repeat.
                if (uint64_t(n) & (uint64_t(1) << i))
                    set->AddLocator(locator);
                else if (set->MemberIndex(locator) >= 0)
                    set->RemoveLocator(locator, true);
            }
            return PlaceRefs_intWidth(this);
        }
        case 11:
            if (!PlaceRefs_getInt(this, source, sourceSize, &n))
                return 0;
            // Kept in 16 bits: -1 becomes 0xFFFF, the mark PlaceRefs_saveIndex takes for no index.
            locator->saveIndex = int16_t(n);
            return PlaceRefs_intWidth(this);
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------
// Locator sets

namespace {

// The number of the "Indices" row, the one property here with more than one element. GetCount,
// GetElement and SetElement must agree on it.
constexpr int32_t kPlaceRefsSetMembers = 4;

}  // namespace

int32_t EdRefAIConvexLocatorSet::GetCount(void* object) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::GetCount(object);
    // A numbered property other than the member list holds one value.
    if (id != kPlaceRefsSetMembers)
        return 1;
    auto* set = NavEd_As<AIConvexLocatorSet>(object);
    // The stored count is used and not the number of members, because on loading the count is
    // known before any member has been added. A caller that writes "Locator Count" first is then
    // told how many indices to supply.
    return set && set->storedCount > 0 ? set->storedCount : 0;
}

int32_t EdRefAIConvexLocatorSet::GetValue(void* object, int32_t type, void* destination,
                                          int32_t destinationSize) {
    // A plain read is a read of element 0, so for the member list it gives the first member.
    return GetElement(object, type, 0, destination, destinationSize);
}

int32_t EdRefAIConvexLocatorSet::SetValue(void* object, int32_t type, const void* source,
                                          int32_t sourceSize) {
    return SetElement(object, type, 0, source, sourceSize);
}

int32_t EdRefAIConvexLocatorSet::GetElement(void* object, int32_t type, int32_t index,
                                            void* destination, int32_t destinationSize) {
    const int32_t id = NavEdRefNumber(this);
    // Index 0 goes straight to the base class's GetValue. The class's own GetValue leads back to
    // this method, so calling that one here would not end.
    if (id < 0)
        return index == 0 ? EdRef::GetValue(object, type, destination, destinationSize)
                          : EdRef::GetElement(object, type, index, destination, destinationSize);
    auto* set = NavEd_As<AIConvexLocatorSet>(object);
    if (!set)
        return 0;
    VuVec v;
    switch (id) {
        case 1:
            set->GetPosition(&v);
            return PlaceRefs_putVec(this, destination, destinationSize, v.x, v.y, v.z, v.w);
        case 2:
            return PlaceRefs_putFixedName(destination, destinationSize, set->fixedName,
                                          kAIRecordNameSize);
        case 3:
            // Reading the count also refreshes the stored one that GetCount answers from. A set
            // with three members and a stored count of 0 reports no elements until this case has
            // run, so the count has to be read before the list.
            set->storedCount = set->MemberCount();
            return PlaceRefs_putInt(this, destination, destinationSize, set->storedCount);
        case kPlaceRefsSetMembers: {
            // A place past the members names no locator.
            AIConvexLocator* member = index >= 0 ? AILocatorSet::GetLocator(set, index) : nullptr;
            // Members go out as save indices, not as places in the manager, and SetElement looks
            // them up by save id to match.
            return PlaceRefs_putInt(this, destination, destinationSize,
                                    PlaceRefs_saveIndex(member));
        }
        default:
            return 0;
    }
}

int32_t EdRefAIConvexLocatorSet::SetElement(void* object, int32_t type, int32_t index,
                                            const void* source, int32_t sourceSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return index == 0 ? EdRef::SetValue(object, type, source, sourceSize)
                          : EdRef::SetElement(object, type, index, source, sourceSize);
    auto* set = NavEd_As<AIConvexLocatorSet>(object);
    if (!set)
        return 0;
    VuVec v;
    int64_t n = 0;
    switch (id) {
        case 1:
            if (!NavEdRef_GetPoint(source, sourceSize, &v))
                return 0;
            set->SetPosition(v.x, v.y, v.z);
            // Reports the property's own width, 16 bytes for a "Vec4", although just x, y and z
            // are used.
            return PlaceRefs_vecWidth(this);
        case 2: {
            char text[kAIRecordNameSize];
            if (!PlaceRefs_getString(source, sourceSize, text))
                return 0;
            AIRecordName_Set(set->fixedName, text);
            return sourceSize;
        }
        case 3:
            if (!PlaceRefs_getInt(this, source, sourceSize, &n))
                return 0;
            // Clamped to the range of the field: -5 becomes 0, and a value above INT32_MAX becomes
            // INT32_MAX. The members themselves are not touched; this is only the number of
            // elements that GetCount will announce.
            set->storedCount = n < 0 ? 0 : n > INT32_MAX ? INT32_MAX : int32_t(n);
            return PlaceRefs_intWidth(this);
        // The index plays no part: each element adds its locator to the set, so writing the same
        // place twice does not replace the first one. The locators must exist before this runs, as
        // they are searched for at once.
        case kPlaceRefsSetMembers:
            if (!PlaceRefs_getInt(this, source, sourceSize, &n))
                return 0;
            // A save id no locator carries adds nothing.
            if (AIConvexLocator* locator = PlaceRefs_locatorBySaveId(PlaceRefs_current(), n))
                set->AddLocator(locator);
            return PlaceRefs_intWidth(this);
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------
// Locator links

namespace {

// The manager of the link's root's scene; the current scene's without a
// root.
AIManager* PlaceRefs_linkManager(AIConvexLocatorLink* link) {
    // Indices and save ids count within one scene, so a link is resolved in its root's scene even
    // when the editor shows another.
    return link->root ? NavEd_ManagerOf(link->root->GetSceneIndex()) : PlaceRefs_current();
}

// The gap between the two locators' cylinders across the ground; 0 when
// they overlap or an end is missing.
float PlaceRefs_linkGap(AIConvexLocatorLink* link) {
    if (!link->root || !link->destination)
        return 0.0f;
    // Height is left out. Centres 3 apart in x and 4 in z are 5 apart; bound radii of 1 and 1.5
    // leave a gap of 2.5, while radii of 3 and 3 give -1, which becomes 0.
    const QoVec& a = link->root->position;
    const QoVec& b = link->destination->position;
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float gap = QoSqrt(dx * dx + dz * dz) - link->root->GetBoundRadius() -
                      link->destination->GetBoundRadius();
    return gap > 0.0f ? gap : 0.0f;
}

}  // namespace

int32_t EdRefAIConvexLocatorLink::GetValue(void* object, int32_t type, void* destination,
                                           int32_t destinationSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::GetValue(object, type, destination, destinationSize);
    auto* link = NavEd_As<AIConvexLocatorLink>(object);
    if (!link)
        return 0;
    switch (id) {
        // The index row and the save id row read the same number, the root's place in its manager.
        // The two differ only when written.
        case 1:
        case 6:
            return PlaceRefs_putInt(this, destination, destinationSize,
                                    PlaceRefs_indexOf(PlaceRefs_linkManager(link), link->root));
        case 2:
        case 7:
            return PlaceRefs_putInt(
                this, destination, destinationSize,
                PlaceRefs_indexOf(PlaceRefs_linkManager(link), link->destination));
        case 3: {
            if (!link->root || !link->destination)
                return 0;  // no position: the buffer keeps its content
            VuVec v;
            link->GetPosition(&v);
            return PlaceRefs_putVec(this, destination, destinationSize, v.x, v.y, v.z);
        }
        case 4:
            return NavEdRef_PutString(destination, destinationSize, link->GetLongName(),
                                      kPlaceRefsLongName);
        case 5:
            return NavEdRef_PutFloat(destination, destinationSize, PlaceRefs_linkGap(link));
        case 8:
            return NavEdRef_PutString(destination, destinationSize, link->GetEdgeGroup(),
                                      kPlaceRefsGroupName);
        default:
            return 0;
    }
}

int32_t EdRefAIConvexLocatorLink::SetValue(void* object, int32_t type, const void* source,
                                           int32_t sourceSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::SetValue(object, type, source, sourceSize);
    auto* link = NavEd_As<AIConvexLocatorLink>(object);
    if (!link)
        return 0;
    // The two texts are dealt with first, since all the other writable properties of a link are
    // integers. The buffer is sized for the longer of them.
    if (id == 4 || id == 8) {
        char text[kPlaceRefsLongName + 1];
        if (!PlaceRefs_getString(source, sourceSize, text))
            return 0;
        if (id == 4) {
            link->SetLongName(text);
            return sourceSize;
        }
        // The buffer is longer than this index, so the write stays inside it. A shorter text
        // already ends before this point and is not changed.
        text[kPlaceRefsGroupName] = '\0';
        link->SetEdgeGroup(text);
        // A new group makes the link's name anew, after the group is stored. Clearing the group
        // leaves the name alone.
        if (text[0])
            AIConvexLocatorLink_MakeName(link);
        return sourceSize;
    }
    int64_t n = 0;
    // Leaves 1, 2, 6 and 7, the two ends. The position (3) and the distance (5) are worked out
    // from the ends and cannot be written.
    if (id < 1 || id > 7 || id == 3 || id == 5 || !PlaceRefs_getInt(this, source, sourceSize, &n))
        return 0;
    // Taken before an end changes, so a new root is itself looked up in the old root's scene, or
    // in the current one when there was none. A destination written after the root is looked up in
    // the new root's scene.
    AIManager* manager = PlaceRefs_linkManager(link);
    // Numbers 1 and 2 carry list indices, 6 and 7 save ids: 12 written to number 7 makes the
    // locator with save id 12 the destination. If none is found the end becomes null.
    AIConvexLocator* locator =
        id <= 2 ? PlaceRefs_locatorAt(manager, n) : PlaceRefs_locatorBySaveId(manager, n);
    (id == 1 || id == 6 ? link->root : link->destination) = locator;
    return PlaceRefs_intWidth(this);
}

// ---------------------------------------------------------------------------
// Doors

namespace {

// The style's name by its low two bits; "" for the fourth value.
const char* PlaceRefs_styleName(int32_t style) {
    // Higher bits are ignored, so a style of 5 has the same name as a style of 1.
    switch (style & 3) {
        case AIConvexDoor::kStyleBoxAndExtents:
            return "Box & Extents";
        case AIConvexDoor::kStyleBox:
            return "Box";
        case AIConvexDoor::kStyleLine:
            return "Line";
        default:
            return "";
    }
}

// A new size through the door's own rebuild (offsets, style, graph cut).
void PlaceRefs_doorSize(AIConvexDoor* door, float x, float y, float z) {
    // The size has to be in place before SetYaw, which is called with the unchanged yaw just for
    // its rebuild. Writing the size without it would leave the values derived from the size as
    // they were.
    door->size.x = x;
    door->size.y = y;
    door->size.z = z;
    door->SetYaw(door->yaw);
}

}  // namespace

int32_t EdRefAIConvexDoor::GetValue(void* object, int32_t type, void* destination,
                                    int32_t destinationSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::GetValue(object, type, destination, destinationSize);
    auto* door = NavEd_As<AIConvexDoor>(object);
    if (!door)
        return 0;
    const VuVec& p = door->position;
    switch (id) {
        case 1:
            return NavEdRef_PutString(destination, destinationSize, door->GetDoorName(),
                                      kPlaceRefsLongName);
        case 2:
            return PlaceRefs_putVec(this, destination, destinationSize, p.x, p.y, p.z, p.w);
        case 4:
            return NavEdRef_PutFloat(destination, destinationSize, door->GetAngle());
        case 5:
        case 12:
            return PlaceRefs_putMtx(destination, destinationSize,
                                    PlaceRefs_yawMatrix(door->yaw, door->position));
        case 6:
            return NavEdRef_PutFloat(destination, destinationSize, door->size.y);
        case 7:
            return NavEdRef_PutFloat(destination, destinationSize, door->size.x);
        case 8:
            return NavEdRef_PutFloat(destination, destinationSize, door->size.z);
        case 10:
            return NavEdRef_PutFloat(destination, destinationSize, door->leftExtension);
        case 11:
            return NavEdRef_PutFloat(destination, destinationSize, door->rightExtension);
        // Can be read only. The longest name, "Box & Extents", has 13 characters and fits the 16
        // of the "Style" row.
        case 13:
            return NavEdRef_PutString(destination, destinationSize,
                                      PlaceRefs_styleName(door->style), kAIRecordNameSize - 1);
        default:
            return 0;
    }
}

int32_t EdRefAIConvexDoor::SetValue(void* object, int32_t type, const void* source,
                                    int32_t sourceSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::SetValue(object, type, source, sourceSize);
    auto* door = NavEd_As<AIConvexDoor>(object);
    if (!door)
        return 0;
    VuVec v;
    VuMtx m;
    float f = 0.0f;
    switch (id) {
        case 1: {
            char text[kPlaceRefsLongName + 1];
            if (!PlaceRefs_getString(source, sourceSize, text))
                return 0;
            door->SetDoorName(text);
            return sourceSize;
        }
        case 2:
            if (!NavEdRef_GetPoint(source, sourceSize, &v))
                return 0;
            door->SetPosition(v.x, v.y, v.z);
            return PlaceRefs_vecWidth(this);
        case 5:
            if (!PlaceRefs_getMtx(source, sourceSize, &m))
                return 0;
            // The cast brings a negative yaw into the unsigned 16-bit range, -16384 becoming
            // 49152. Going through SetYaw also runs the door's rebuild.
            door->SetYaw(uint16_t(PlaceRefs_matrixYaw(m)));
            return 64;
        case 12: {
            if (!PlaceRefs_getMtx(source, sourceSize, &m))
                return 0;
            // Scaled in copies, so the door gets its three new components together and is rebuilt
            // once.
            float x = door->size.x;
            float y = door->size.y;
            float z = door->size.z;
            PlaceRefs_scaleSize(m, door->yaw, &x, &y, &z);
            PlaceRefs_doorSize(door, x, y, z);
            return 64;
        }
        // The remaining writable properties are floats and share the read below. An unknown
        // number, or the style (13), ends in the second switch with 0.
        default:
            break;
    }
    if (!NavEdRef_GetFloat(source, sourceSize, &f))
        return 0;
    switch (id) {
        case 4:
            door->SetAngle(f);
            break;
        // The size cases pass the door's own values for the two components that stay, so a change
        // of one still goes through the full rebuild.
        case 6:
            PlaceRefs_doorSize(door, door->size.x, f, door->size.z);
            break;
        case 7:
            PlaceRefs_doorSize(door, f, door->size.y, door->size.z);
            break;
        case 8:
            PlaceRefs_doorSize(door, door->size.x, door->size.y, f);
            break;
        case 10:
            door->SetLeftExtension(f);
            break;
        case 11:
            door->SetRightExtension(f);
            break;
        default:
            return 0;
    }
    return 4;
}

// ---------------------------------------------------------------------------
// Property lists

namespace {

// Field offsets from the object's start, which is its placeable base (the
// handle the interfaces pass). The AI objects are not standard-layout, but
// none has a virtual base, so offsetof is exact for them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define PLACE_REFS_AT(Type, field) int32_t(offsetof(Type, field))
// The attribute word of the auto-created part, found from its data word
// (the placeable base has an attribute word of its own).
#define PLACE_REFS_ATTRIBUTES(Type)                                               \
    int32_t(offsetof(Type, data) + offsetof(AIAutoCreatedInterface, attributes) - \
            offsetof(AIAutoCreatedInterface, data))

}  // namespace

void AIConvexLocator_AddProperties(EdClassInfo* record) {
    using T = AIConvexLocator;
    // A row gives type, name, source, text length and attribute bits. The source is a number for
    // the switches in EdRefAIConvexLocator or a field's offset. Of the two "Radius" rows the first
    // is the plain field, the second the bound radius. "If Auto Created" and "Attributes" share
    // one word, so a write to either shows in both.
    const NavEdRefRow properties[] = {
        {"String", "Name", NavEdRefCode(3), 250, 0x00000002u},
        {"Vec3", "Position", NavEdRefCode(1), 0, 0x00000008u},
        {"Mtx", "Scale", NavEdRefCode(7), 0, 0x20000020u},
        {"Mtx", "Rotation", NavEdRefCode(8), 0, 0x20000010u},
        {"Float", "Angle", NavEdRefCode(2), 0, 0},
        {"Float", "Radius", PLACE_REFS_AT(T, radius), 0, 0},
        {"Float", "Height", PLACE_REFS_AT(T, height), 0, 0},
        {"Int", "Flags", NavEdRefCode(5), 0, 0},
        {"Int", "Node ID", NavEdRefCode(4), 0, 0x10800000u},
        {"Int64", "Locator Sets", NavEdRefCode(10), 0, 0x10000000u},
        {"Char", "LEDFile", PLACE_REFS_AT(T, sceneIndex), 0, 0x30000100u},
        {"Int", "If Auto Created", PLACE_REFS_ATTRIBUTES(T), 0, 0x10000000u},
        {"Int", "Attributes", PLACE_REFS_ATTRIBUTES(T), 0, 0x20800001u},
        {"Int", "CRC", PLACE_REFS_AT(T, crc), 0, 0x20000000u},
        {"Float", "Radius", NavEdRefCode(9), 0, 0x00800040u},
        {"Short", "SaveID", NavEdRefCode(11), 0, 0x20800000u},
    };
    // The accessor class must be the one whose switches the numbers were written for: number 3 is
    // a locator's name but an area's size. The rows are local to this function and end with it.
    NavEdRef_AddList<EdRefAIConvexLocator>(record, properties);
}

void AIConvexLocatorSet_AddProperties(EdClassInfo* record) {
    using T = AIConvexLocatorSet;
    // "Locator Count" stands before "Indices", and that order matters for a caller that goes down
    // the list: reading or writing the count sets the stored count that decides how many indices
    // follow.
    const NavEdRefRow properties[] = {
        {"String", "Name", NavEdRefCode(2), 16, 0x00000002u},
        {"Vec4", "Position", NavEdRefCode(1), 0, 0x00000008u},
        {"Char", "LEDFile", PLACE_REFS_AT(T, sceneIndex), 0, 0x30000100u},
        {"Int", "Flags", PLACE_REFS_AT(T, flags), 0, 0},
        {"Int", "Locator Count", NavEdRefCode(3), 0, 0x00800000u},
        {"Int[]", "Indices", NavEdRefCode(4), -16, 0x20000000u},
    };
    NavEdRef_AddList<EdRefAIConvexLocatorSet>(record, properties);
}

void AIConvexLocatorLink_AddProperties(EdClassInfo* record) {
    using T = AIConvexLocatorLink;
    // Within each pair the root's row comes before the destination's, so a caller that writes in
    // this order has the destination looked up in the new root's scene. "Edge Group" comes after
    // "Name", and writing a group that is not empty makes the name anew.
    const NavEdRefRow properties[] = {
        {"String", "Name", NavEdRefCode(4), 250, 0x00800002u},
        {"Int", "FromSaveID", NavEdRefCode(6), 0, 0x20000000u},
        {"Int", "ToSaveID", NavEdRefCode(7), 0, 0x20000000u},
        {"Int", "Root Locator", NavEdRefCode(1), 0, 0x10000000u},
        {"Int", "Destination Locator", NavEdRefCode(2), 0, 0x10000000u},
        {"String", "Edge Group", NavEdRefCode(8), 32, 0},
        {"Char", "Editor Flags", PLACE_REFS_AT(T, editorFlags), 0, 0},
        {"Float", "Cost", PLACE_REFS_AT(T, cost), 0, 0},
        {"Int", "Capability Flags", PLACE_REFS_AT(T, capabilityFlags), 0, 0},
        {"Float", "Shortest XZ Distance", NavEdRefCode(5), 0, 0x10800000u},
        {"Vec3", "Position", NavEdRefCode(3), 0, 0x30000008u},
        {"Char", "LEDFile", PLACE_REFS_AT(T, sceneIndex), 0, 0x30000100u},
        {"Int", "If Auto Created", PLACE_REFS_ATTRIBUTES(T), 0, 0x10000000u},
        {"Int", "Attributes", PLACE_REFS_ATTRIBUTES(T), 0, 0x20800001u},
    };
    NavEdRef_AddList<EdRefAIConvexLocatorLink>(record, properties);
}

void AIConvexArea_AddProperties(EdClassInfo* record) {
    using T = AIConvexArea;
    // "Radius" and "Height" are x and y of the same "Size", so a write to one row shows in the
    // other; z is reached only through "Size" and the scale handle.
    const NavEdRefRow properties[] = {
        {"String", "Name", NavEdRefCode(1), 250, 0x00000002u},
        {"Vec3", "Position", NavEdRefCode(2), 0, 0x00000008u},
        {"Vec3", "Size", NavEdRefCode(3), 0, 0},
        {"Float", "Radius", NavEdRefCode(6), 0, 0},
        {"Float", "Height", NavEdRefCode(5), 0, 0},
        {"Float", "Angle", NavEdRefCode(4), 0, 0},
        {"Mtx", "Scale", NavEdRefCode(9), 0, 0x20000020u},
        {"Mtx", "Rotation", NavEdRefCode(8), 0, 0x20000010u},
        {"Char", "Type Flags", PLACE_REFS_AT(T, typeFlags), 0, 0},
        {"Char", "LEDFile", PLACE_REFS_AT(T, sceneIndex), 0, 0x10000100u},
        {"Int", "Attributes", PLACE_REFS_ATTRIBUTES(T), 0, 0x00000001u},
        {"Int", "Data", PLACE_REFS_AT(T, data), 0, 0x20000000u},
    };
    NavEdRef_AddList<EdRefAIConvexArea>(record, properties);
}

void AIConvexCreature_AddProperties(EdClassInfo* record) {
    using T = AIConvexCreature;
    // "AI Type" and "AI Type Name" both write the creature's type, so the later write wins, unless
    // the host does not know the name. The rows given by offset skip the switches, so the row's
    // type must match the width of the field.
    const NavEdRefRow properties[] = {
        {"String", "Name", NavEdRefCode(4), 16, 0x00000002u},
        {"String", "Script Name", NavEdRefCode(5), 16, 0},
        {"Vec3", "Position", NavEdRefCode(1), 0, 0x00000008u},
        {"Float", "Angle", NavEdRefCode(3), 0, 0},
        {"Mtx", "MtxRotation", NavEdRefCode(2), 0, 0x20000010u},
        {"Short", "AI Type", NavEdRefCode(6), 0, 0x10000000u},
        {"String", "AI Type Name", NavEdRefCode(16), 32, 0x20000000u},
        {"Short", "Item Type", PLACE_REFS_AT(T, itemType), 0, 0},
        {"Int", "Locator", NavEdRefCode(7), 0, 0},
        {"Int", "Respawn Locator", NavEdRefCode(8), 0, 0},
        {"Int", "Locator Set", NavEdRefCode(15), 0, 0},
        {"Int", "Flags", PLACE_REFS_AT(T, flags), 0, 0},
        {"Int", "Creature Count", NavEdRefCode(11), 0, 0},
        {"Int", "Creatures per row", NavEdRefCode(12), 0, 0},
        {"Int", "Assigned Set", NavEdRefCode(13), 0, 0},
        {"Int", "Group Creature Valid Pos", PLACE_REFS_AT(T, slotMask), 0, 0x00800000u},
        {"Float", "Group Row Spacing", PLACE_REFS_AT(T, rowSpacing), 0, 0},
        {"Float", "Group Column Spacing", PLACE_REFS_AT(T, columnSpacing), 0, 0},
        {"Float", "Script Parameter 0", PLACE_REFS_AT(T, scriptParams[0]), 0, 0},
        {"Float", "Script Parameter 1", PLACE_REFS_AT(T, scriptParams[1]), 0, 0},
        {"Float", "Script Parameter 2", PLACE_REFS_AT(T, scriptParams[2]), 0, 0},
        {"Float", "Script Parameter 3", PLACE_REFS_AT(T, scriptParams[3]), 0, 0},
        {"Int", "Activate Difficulty", NavEdRefCode(14), 0, 0},
        {"Char", "Activate Type", PLACE_REFS_AT(T, activateType), 0, 0},
        {"Char", "Minimum Respawns", PLACE_REFS_AT(T, minRespawns), 0, 0},
        {"Char", "Maximum Respawns", PLACE_REFS_AT(T, maxRespawns), 0, 0},
        {"Float", "Minimum Respawn Time", PLACE_REFS_AT(T, minRespawnTime), 0, 0},
        {"Float", "Maximum Respawn Time", PLACE_REFS_AT(T, maxRespawnTime), 0, 0},
        {"Float", "Stagger Start", PLACE_REFS_AT(T, staggerStart), 0, 0},
        {"Float", "View Distance", PLACE_REFS_AT(T, viewDistance), 0, 0},
        {"Float", "Hearing Distance", PLACE_REFS_AT(T, hearingDistance), 0, 0},
        {"Float", "Min View Height", PLACE_REFS_AT(T, minViewHeight), 0, 0},
        {"Float", "Max View Height", PLACE_REFS_AT(T, maxViewHeight), 0, 0},
        {"Int", "Zones", PLACE_REFS_AT(T, zones), 0, 0},
        {"Char", "LEDFile", PLACE_REFS_AT(T, sceneIndex), 0, 0x10000100u},
    };
    NavEdRef_AddList<EdRefAIConvexCreature>(record, properties);
}

void AIConvexDoor_AddProperties(EdClassInfo* record) {
    using T = AIConvexDoor;
    // "Width", "Height" and "Depth" are x, y and z of the size. They go by number and not by
    // offset, because each write has to run the door's rebuild; a direct write to the field would
    // skip it.
    const NavEdRefRow properties[] = {
        {"String", "Name", NavEdRefCode(1), 250, 0x00000002u},
        {"Vec4", "Position", NavEdRefCode(2), 0, 0x00000008u},
        {"Mtx", "Scale", NavEdRefCode(12), 0, 0x20000020u},
        {"Mtx", "Rotation", NavEdRefCode(5), 0, 0x20000010u},
        {"Float", "Angle", NavEdRefCode(4), 0, 0},
        {"Float", "Width", NavEdRefCode(7), 0, 0},
        {"Float", "Height", NavEdRefCode(6), 0, 0},
        {"Float", "Depth", NavEdRefCode(8), 0, 0},
        {"Float", "Left Extension", NavEdRefCode(10), 0, 0},
        {"Float", "Right Extension", NavEdRefCode(11), 0, 0},
        {"String", "Style", NavEdRefCode(13), 16, 0x10800000u},
        {"Int", "Flags", PLACE_REFS_AT(T, flags), 0, 0},
        {"Char", "LEDFile", PLACE_REFS_AT(T, sceneIndex), 0, 0x10000100u},
    };
    NavEdRef_AddList<EdRefAIConvexDoor>(record, properties);
}

#undef PLACE_REFS_AT
#undef PLACE_REFS_ATTRIBUTES
#pragma GCC diagnostic pop
