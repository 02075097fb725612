/*
 * Registers the two holder classes with the editor and carries their type name and two states
 * between a placed object and a caller's buffer. Registration attaches references whose field
 * offset is a property code, and GetValue and SetValue choose the field by that code. Both kinds
 * share this path and differ only in the FindType override that turns a type name into an index.
 * The rate goes through a plain EdRef at its real byte offset.
 */
#include "dovidaz/Editor/ParticleHolders.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

#include <cstring>

namespace {

PlaceableHolder* ParticleHolders_holder(void* object) {
    // The address is that of the PlaceableBase part, so the casts go up one class at a time and
    // let the compiler apply any base offset.
    return object ? static_cast<PlaceableHolder*>(
                        static_cast<Placeable*>(static_cast<PlaceableBase*>(object)))
                  : nullptr;
}

// The class of a holder kind with its properties; the helper joins the
// editor subsystems and the placeable interfaces.
template <class Ref>
EdClassInfo* ParticleHolders_register(const char* className, const char* rateName,
                                      EdHolderHelper<typename Ref::HolderType>* helper,
                                      EdClassInterfaceList* placeables) {
    EdClassInfo* record = g_edClassRegistry.RegisterClass(className, helper, kEdClassPlacedInScene,
                                                          nullptr, "Level Editor.Placeable");
    if (!record)
        return nullptr;
    // This default holder exists only to measure where rate lies from the PlaceableBase part.
    const typename Ref::HolderType o;
    record->AddRef(new EdRef("Placeable", "Placeable", 0, 0, 0));
    // The codes are negative as int32_t, so they cannot be mistaken for the offset of a real
    // field.
    record->AddRef(new Ref("String", "Type", kEdRefHolderType, PlaceableHolder::kTypeNameSize, 0));
    record->AddRef(new EdRef("Int", rateName, PlaceableFieldOffset(o, o.rate), 0, 0));
    record->AddRef(new Ref("Int", "StateAtInit", kEdRefHolderStateAtInit, 0, 0));
    record->AddRef(new Ref("Int", "State", kEdRefHolderState, 0, kEdRefNotStreamed));
    // The test keeps a second registration from linking the same helper twice.
    if (!g_edSubSystems.Contains(helper))
        g_edSubSystems.InsertAfter(helper, nullptr);
    if (placeables)
        placeables->Add(helper);
    record->flags |= kEdClassPlaceableListed;
    return record;
}

}  // namespace

int32_t EdRefHolder::GetValue(void* object, int32_t, void* destination, int32_t destinationSize) {
    if (!destination || destinationSize < 1)
        return 0;
    PlaceableHolder* holder = ParticleHolders_holder(object);
    if (fieldOffset == kEdRefHolderType) {
        char text[PlaceableHolder::kTypeNameSize] = {};
        QoStrNCpy(text, holder ? holder->typeName : "None", int(sizeof text));
        const size_t length = std::strlen(text);
        // One byte is held back for the zero: "None" into 4 bytes gives n = 3, the text "Non" and
        // a result of 4.
        const size_t n =
            length < size_t(destinationSize - 1) ? length : size_t(destinationSize - 1);
        auto* out = static_cast<char*>(destination);
        std::memcpy(out, text, n);
        out[n] = '\0';
        return int32_t(n) + 1;
    }
    // Unlike the type, the states have no substitute without a holder, so nothing is written and
    // the result is 0.
    if (!holder || destinationSize < int32_t(sizeof(int32_t)))
        return 0;
    if (fieldOffset != kEdRefHolderState && fieldOffset != kEdRefHolderStateAtInit)
        return 0;
    const int32_t value = fieldOffset == kEdRefHolderState ? holder->state : holder->stateAtInit;
    std::memcpy(destination, &value, sizeof value);
    return int32_t(sizeof value);
}

int32_t EdRefHolder::SetValue(void* object, int32_t, const void* source, int32_t sourceSize) {
    PlaceableHolder* holder = ParticleHolders_holder(object);
    if (!holder || !source || sourceSize < 1)
        return 0;
    if (fieldOffset == kEdRefHolderType) {
        const auto* text = static_cast<const char*>(source);
        // The source may lack a terminator, so sourceSize bounds the scan too. A 40-character name
        // stops at n = 31 and returns 32.
        size_t n = 0;
        while (n < size_t(sourceSize) && n < sizeof holder->typeName - 1 && text[n])
            ++n;
        std::memcpy(holder->typeName, text, n);
        holder->typeName[n] = '\0';
        // The lookup uses the stored, possibly cut name, which keeps typeIndex in step with
        // typeName.
        holder->typeIndex = FindType(holder->typeName);
        return int32_t(n) + 1;
    }
    // An unreadable value or an unknown code leaves the holder unchanged.
    int32_t value;
    if (!EdRef_ReadInt(source, sourceSize, &value))
        return 0;
    if (fieldOffset == kEdRefHolderState)
        holder->state = value;
    else if (fieldOffset == kEdRefHolderStateAtInit)
        holder->stateAtInit = value;
    else
        return 0;
    return int32_t(sizeof value);
}

int32_t EdRefParticlesHolder::FindType(const char* typeName) {
    return Particles_FindType(typeName);
}

int32_t EdRefPartsHolder::FindType(const char* typeName) { return Parts_FindByName(typeName); }

EdClassInfo* ParticlesHelper::RegisterClass(EdClassInterfaceList* placeables) {
    return ParticleHolders_register<EdRefParticlesHolder>("ParticlesHolder", "Particles Per Second",
                                                          &g_particlesHelper, placeables);
}

EdClassInfo* PartsHelper::RegisterClass(EdClassInterfaceList* placeables) {
    return ParticleHolders_register<EdRefPartsHolder>("PartsHolder", "Parts Per Second",
                                                      &g_partsHelper, placeables);
}
