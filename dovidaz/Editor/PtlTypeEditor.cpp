/*
 * Lets the editor create, delete and edit the particle types held in g_particleTypeTable.
 * RegisterClass first adds a property for each edited field and then builds the grouped view,
 * which looks those properties up by name, so the order matters. Edits land directly in the
 * ParticleType record, after which Particles_RefreshType is told the record's table index. Slot 0
 * is the template that new types are copied from; creation and deletion work from slot 1 up.
 */
#include "dovidaz/Editor/PtlTypeEditor.h"

#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdType.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// The table index of a type record (1 up), -1 when it is not in the table.
int32_t PtlTypeEditor_indexOf(const void* object) {
    const ParticleTypeTable& table = g_particleTypeTable;
    // Starting at 1 keeps the template in slot 0 from being found, and DeleteObject relies on that
    // to refuse it. The test of object matters too: a null would otherwise match the first empty
    // slot.
    for (int32_t i = 1; object && table.entries && i < table.size; ++i)
        if (table.entries[i] == object)
            return i;
    return -1;
}

// Turns a colour part from 0.0 to 1.0 into a byte, clamping what lies outside. The fraction is
// dropped, so 0.5 becomes 127.5 and is stored as 127. The negated comparison also sends NaN to 0,
// as converting it to an integer would be undefined.
uint8_t PtlTypeEditor_byte(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return uint8_t(scaled);
}

// Adds a property to the class; it is found again by name for the view.
void PtlTypeEditor_add(EdClassInfo* record, const char* typeName, const char* refName,
                       size_t offset, int32_t count = 0, uint32_t flags = kEdRefNotStreamed) {
    // Flags passed by a caller replace the default instead of adding to it, so a caller with flags
    // of its own has to repeat kEdRefNotStreamed if it wants it.
    record->AddRef(new EdRefPtlType(typeName, refName, int32_t(offset), count, flags));
}

// The names of one envelope's entries: their groups in the view, their time
// properties and their value (or colour) properties. References and view
// groups keep the name pointers, so the names are literals.
struct PtlTypeEditorNames {
    // The three arrays run in parallel: index i names the group, time and value of the same entry.
    const char* groups[kParticleEnvelopeSize];
    const char* times[kParticleEnvelopeSize];
    const char* values[kParticleEnvelopeSize];
};

// Adjacent literals are joined at compile time, which gives names of static lifetime without any
// formatting. The eight digits are written out, so a larger kParticleEnvelopeSize would leave null
// names at the end, and a smaller one would not compile.
#define PTLTYPEEDITOR_EIGHT(head, tail)                                                   \
    {                                                                                     \
        head "1" tail, head "2" tail, head "3" tail, head "4" tail, head "5" tail,        \
            head "6" tail, head "7" tail, head "8" tail                                   \
    }
// With "Alpha" and " Value " the first entry gets "Alpha Entry 1...", "Alpha Time 1" and "Alpha
// Value 1".
#define PTLTYPEEDITOR_NAMES(label, value)                                                 \
    {                                                                                     \
        PTLTYPEEDITOR_EIGHT(label " Entry ", "..."), PTLTYPEEDITOR_EIGHT(label " Time ", ""), \
            PTLTYPEEDITOR_EIGHT(label value, "")                                          \
    }

// The value part is a single space here, so the colour properties are called "Colour 1" to "Colour
// 8". Registration and view both take their names from these tables, which keeps the lookups
// matching.
constexpr PtlTypeEditorNames kPtlTypeEditorColour = PTLTYPEEDITOR_NAMES("Colour", " ");
constexpr PtlTypeEditorNames kPtlTypeEditorAlpha = PTLTYPEEDITOR_NAMES("Alpha", " Value ");
constexpr PtlTypeEditorNames kPtlTypeEditorWidth = PTLTYPEEDITOR_NAMES("Width", " Value ");
constexpr PtlTypeEditorNames kPtlTypeEditorHeight = PTLTYPEEDITOR_NAMES("Height", " Value ");
constexpr PtlTypeEditorNames kPtlTypeEditorRotation = PTLTYPEEDITOR_NAMES("Rotation", " Value ");

#undef PTLTYPEEDITOR_NAMES
#undef PTLTYPEEDITOR_EIGHT

// The time and value properties of the eight entries of an envelope of
// time/value pairs.
void PtlTypeEditor_envelope(EdClassInfo* record, const PtlTypeEditorNames& names, size_t offset) {
    for (int32_t i = 0; i < kParticleEnvelopeSize; ++i) {
        // Times and values are interleaved in the record, so each step moves on by a whole pair
        // and offsetof picks the half.
        const size_t entry = offset + size_t(i) * sizeof(ParticleTimeValue);
        PtlTypeEditor_add(record, "Float", names.times[i], entry + offsetof(ParticleTimeValue, time));
        PtlTypeEditor_add(record, "Float", names.values[i],
                          entry + offsetof(ParticleTimeValue, value));
    }
}

// Adds the named properties of the class to the view's current group.
void PtlTypeEditor_refs(EdClassView* view, std::initializer_list<const char*> names) {
    // A name that was not registered is skipped in silence, so a misspelt or renamed property
    // simply does not appear in the view.
    for (const char* refName : names)
        if (EdRef* ref = view->classInfo->FindRef(refName, 0))
            view->AddRef(ref);
}

// The eight entry groups of an envelope, each with the entry's time and
// value (or colour) properties.
void PtlTypeEditor_entries(EdClassView* view, const PtlTypeEditorNames& names) {
    for (int32_t i = 0; i < kParticleEnvelopeSize; ++i) {
        // Without an opened group there is nothing to pop, so leaving here keeps pushes and pops
        // paired.
        if (!view->PushGroup(names.groups[i]))
            return;
        PtlTypeEditor_refs(view, {names.times[i], names.values[i]});
        view->PopGroup();
    }
}

// Lays out the "NORMAL" view. A pushed group lies inside the one still open, and properties go to
// the group opened last, so the order of pushes, pops and additions is the layout itself.
void PtlTypeEditor_view(EdClassInfo* record) {
    EdClassView* view = record->AddView("NORMAL");
    if (!view)
        return;
    // Added before any group is opened, so the name stands at the top of the view.
    PtlTypeEditor_refs(view, {"Name"});
    view->PushGroup("Particle Colour...");
    view->PushGroup("Colour Envelope...");
    PtlTypeEditor_entries(view, kPtlTypeEditorColour);
    // Colour Envelope is still open, so the alpha group becomes its child, following the eight
    // colour entries.
    view->PushGroup("Alpha Envelope...");
    PtlTypeEditor_entries(view, kPtlTypeEditorAlpha);
    view->PopGroup();  // Alpha Envelope
    view->PopGroup();  // Colour Envelope
    view->PopGroup();  // Particle Colour

    view->PushGroup("Emitter Settings...");
    PtlTypeEditor_refs(view, {"Emitter Vel", "Gravity", "Random Start", "Start Velocity",
                              "Emitter Variation", "Particles Per Second", "Particle Life",
                              "Particle Drag"});
    // This group and the next two are each closed before the following one opens, which makes them
    // siblings directly under Emitter Settings.
    view->PushGroup("Emitter Timing...");
    PtlTypeEditor_refs(view, {"On Time", "Random On Time", "Off Time", "Random Off Time"});
    view->PopGroup();
    view->PushGroup("Repeat / Radii...");
    PtlTypeEditor_refs(view, {"CutOff Rad", "CutOn Rad", "DrawCutOff Rad", "SoundCutOff Rad",
                              "CameraCutOff Rad"});
    view->PopGroup();
    view->PushGroup("Particle Ghosts...");
    PtlTypeEditor_refs(view, {"Number of Ghosts", "Ghost Seperation"});
    view->PopGroup();
    view->PushGroup("Particle Size...");
    view->PushGroup("Width Envelope...");
    PtlTypeEditor_entries(view, kPtlTypeEditorWidth);
    // Opened while Width Envelope is still open, so the height group lies inside it. Min Size and
    // Max Size are added before the pop and so belong to Height Envelope.
    view->PushGroup("Height Envelope...");
    PtlTypeEditor_entries(view, kPtlTypeEditorHeight);
    PtlTypeEditor_refs(view, {"Min Size", "Max Size"});
    view->PopGroup();  // Height Envelope
    // Width Envelope remains open until after the jibber group, so rotation and jibber are its
    // children as well. Moving its pop up would shift both groups one level out.
    view->PushGroup("Particle Rotation...");
    view->PushGroup("Rotation Envelope...");
    PtlTypeEditor_entries(view, kPtlTypeEditorRotation);
    view->PopGroup();  // Rotation Envelope
    // Rotation Envelope has been closed by now, so the two limits sit beside it in Particle
    // Rotation.
    PtlTypeEditor_refs(view, {"Min Rotation", "Max Rotation"});
    view->PopGroup();  // Particle Rotation
    view->PushGroup("Particle Jibber...");
    PtlTypeEditor_refs(view, {"Jibber X Freq", "Jibber X Amp", "Jibber Y Freq", "Jibber Y Amp"});
    view->PopGroup();  // Particle Jibber
    view->PopGroup();  // Width Envelope
    view->PopGroup();  // Particle Size
    view->PopGroup();  // Emitter Settings
}

}  // namespace

// ---------------------------------------------------------------------------
// EdRefPtlType

int32_t EdRefPtlType::GetValue(void* object, int32_t type, void* destination,
                               int32_t destinationSize) {
    // Names and colours are converted here because their stored form differs from what the editor
    // exchanges; other properties go to the base class.
    if (!object || !destination)
        return 0;
    const auto* record = static_cast<const ParticleType*>(object);
    if (typeIndex == kEdTypeString && !IsClassTyped()) {
        if (destinationSize < 1)
            return 0;
        size_t n = 0;
        // The name may fill its whole array without a zero, so the loop is bounded by the array as
        // well as by the destination, less one byte for the zero. "Type0012" into 5 bytes gives
        // "Type" and a return of 5.
        while (n < sizeof record->name && n < size_t(destinationSize - 1) && record->name[n])
            ++n;
        auto* out = static_cast<char*>(destination);
        std::memcpy(out, record->name, n);
        out[n] = '\0';
        return int32_t(n) + 1;
    }
    if (typeIndex == kEdTypeColour3 && !IsClassTyped()) {
        if (destinationSize < int32_t(3 * sizeof(float)))
            return 0;
        // Three bytes in the record become three floats for the editor; a stored 51 reads as 0.2.
        const auto* colour = reinterpret_cast<const uint8_t*>(record) + fieldOffset;
        float values[3];
        for (int32_t i = 0; i < 3; ++i)
            values[i] = float(colour[i]) / 255.0f;
        std::memcpy(destination, values, sizeof values);
        return int32_t(sizeof values);
    }
    return EdRef::GetValue(object, type, destination, destinationSize);
}

int32_t EdRefPtlType::SetValue(void* object, int32_t type, const void* source,
                               int32_t sourceSize) {
    if (!object || !source)
        return 0;
    // The name can be read but not written through this property; CreateObject gives it.
    if (typeIndex == kEdTypeString && !IsClassTyped())
        return 0;
    int32_t written;
    if (typeIndex == kEdTypeColour3 && !IsClassTyped()) {
        if (sourceSize < int32_t(3 * sizeof(float)))
            return 0;
        float values[3];
        std::memcpy(values, source, sizeof values);
        auto* colour = static_cast<uint8_t*>(object) + fieldOffset;
        // The reverse of the division in GetValue, with values outside 0.0 to 1.0 clamped.
        for (int32_t i = 0; i < 3; ++i)
            colour[i] = PtlTypeEditor_byte(values[i]);
        written = int32_t(sizeof values);
    } else {
        written = EdRef::SetValue(object, type, source, sourceSize);
    }
    // Comes after the write so that the refresh sees the new values. The property knows only the
    // record's address, so the index has to be searched for; a record outside the table is passed
    // on as -1.
    Particles_RefreshType(PtlTypeEditor_indexOf(object));
    return written;
}

// ---------------------------------------------------------------------------
// PtlTypeHelper

void* PtlTypeHelper::CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) {
    // Returns null when the table has no storage, no template in slot 0, no slot besides it or no
    // free one. Nothing has been changed at that point.
    ParticleTypeTable& table = g_particleTypeTable;
    if (!table.entries || !table.store || table.size < 2 || !table.entries[0])
        return nullptr;
    // The lowest free slot is taken, so a new type can come before older ones in the table.
    int32_t at = 1;
    while (at < table.size && table.entries[at])
        ++at;
    if (at >= table.size)
        return nullptr;
    // Slots and storage share their index: a type in slot 5 lives in store[5].
    ParticleType* record = &table.store[at];
    // The template may be this very piece of storage, and memcpy must not be given overlapping
    // blocks.
    if (record != table.entries[0])
        std::memcpy(record, table.entries[0], sizeof *record);
    // State byte and name are set after the copy, which would otherwise overwrite them with the
    // template's.
    reinterpret_cast<uint8_t*>(record)[kParticleTypeStateOffset] = 1;
    // The number is the slot, so slot 7 gives "Type0007"; snprintf keeps the text and its zero
    // within the array.
    std::snprintf(record->name, sizeof record->name, "Type%04d", int(at));
    // The record is entered and counted before the refresh, which is given nothing but the index.
    table.entries[at] = record;
    ++table.count;
    Particles_RefreshType(at);
    return record;
}

int32_t PtlTypeHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    // Null, the template and records outside the table all come back as -1, and then nothing is
    // removed.
    const int32_t at = PtlTypeEditor_indexOf(object);
    if (at < 1)
        return 0;
    Particles_RemoveType(at);
    return 1;
}

EdClassInfo* PtlTypeHelper::RegisterClass() {
    EdClassInfo* record = g_edClassRegistry.RegisterClass(
        "Particle Type", &g_ptlTypeHelper, kEdClassPlacedInScene, "ptl", "Level Editor.Particle Type");
    if (!record)
        return nullptr;
    // Explicit flags displace the default, so kEdRefNotStreamed is given again beside the name
    // role.
    PtlTypeEditor_add(record, "String", "Name", offsetof(ParticleType, name), kParticleTypeNameSize,
                      uint32_t(kEdRefNotStreamed) | uint32_t(kEdRoleName));
    // The colour envelope has a loop of its own because its entries are ParticleColourEntry, with
    // a Colour3 of three bytes where the other envelopes have a float.
    for (int32_t i = 0; i < kParticleEnvelopeSize; ++i) {
        const size_t entry = offsetof(ParticleType, colours) + size_t(i) * sizeof(ParticleColourEntry);
        PtlTypeEditor_add(record, "Float", kPtlTypeEditorColour.times[i],
                          entry + offsetof(ParticleColourEntry, time));
        PtlTypeEditor_add(record, "Colour3", kPtlTypeEditorColour.values[i],
                          entry + offsetof(ParticleColourEntry, colour));
    }
    PtlTypeEditor_envelope(record, kPtlTypeEditorAlpha, offsetof(ParticleType, alpha));
    PtlTypeEditor_add(record, "Float", "Emitter Vel", offsetof(ParticleType, emitterVelocity));
    PtlTypeEditor_add(record, "Float", "Gravity", offsetof(ParticleType, gravity));
    PtlTypeEditor_add(record, "QoVec", "Random Start", offsetof(ParticleType, randomStart));
    PtlTypeEditor_add(record, "QoVec", "Start Velocity", offsetof(ParticleType, startVelocity));
    PtlTypeEditor_add(record, "QoVec", "Emitter Variation", offsetof(ParticleType, emitterVariation));
    // The type name has to agree with the field behind the offset, since offsetof carries no type;
    // rate and ghostCount are registered as Short and Char, not Float.
    PtlTypeEditor_add(record, "Short", "Particles Per Second", offsetof(ParticleType, rate));
    PtlTypeEditor_add(record, "Float", "Particle Life", offsetof(ParticleType, life));
    PtlTypeEditor_add(record, "Float", "Particle Drag", offsetof(ParticleType, drag));
    PtlTypeEditor_add(record, "Float", "On Time", offsetof(ParticleType, onTime));
    PtlTypeEditor_add(record, "Float", "Random On Time", offsetof(ParticleType, randomOnTime));
    PtlTypeEditor_add(record, "Float", "Off Time", offsetof(ParticleType, offTime));
    PtlTypeEditor_add(record, "Float", "Random Off Time", offsetof(ParticleType, randomOffTime));
    PtlTypeEditor_add(record, "Float", "CutOff Rad", offsetof(ParticleType, cutOffRadius));
    PtlTypeEditor_add(record, "Float", "CutOn Rad", offsetof(ParticleType, cutOnRadius));
    PtlTypeEditor_add(record, "Float", "DrawCutOff Rad", offsetof(ParticleType, drawCutOffRadius));
    PtlTypeEditor_add(record, "Float", "SoundCutOff Rad", offsetof(ParticleType, soundCutOffRadius));
    PtlTypeEditor_add(record, "Float", "CameraCutOff Rad",
                      offsetof(ParticleType, cameraCutOffRadius));
    PtlTypeEditor_add(record, "Char", "Number of Ghosts", offsetof(ParticleType, ghostCount));
    // The view asks for this exact spelling, so a change here has to be made in PtlTypeEditor_view
    // too.
    PtlTypeEditor_add(record, "Float", "Ghost Seperation", offsetof(ParticleType, ghostSeparation));
    PtlTypeEditor_envelope(record, kPtlTypeEditorWidth, offsetof(ParticleType, width));
    PtlTypeEditor_envelope(record, kPtlTypeEditorHeight, offsetof(ParticleType, height));
    PtlTypeEditor_add(record, "Float", "Min Size", offsetof(ParticleType, minSize));
    PtlTypeEditor_add(record, "Float", "Max Size", offsetof(ParticleType, maxSize));
    PtlTypeEditor_envelope(record, kPtlTypeEditorRotation, offsetof(ParticleType, rotation));
    PtlTypeEditor_add(record, "Float", "Min Rotation", offsetof(ParticleType, minRotation));
    PtlTypeEditor_add(record, "Float", "Max Rotation", offsetof(ParticleType, maxRotation));
    static constexpr const char* jibber[] = {"Jibber X Freq", "Jibber X Amp", "Jibber Y Freq", "Jibber Y Amp"};
    // The four values lie one after another in jitter, so the order of the names is the order in
    // memory: "Jibber Y Freq", index 2, is 8 bytes in.
    for (int32_t i = 0; i < 4; ++i)
        PtlTypeEditor_add(record, "Float", jibber[i],
                          offsetof(ParticleType, jitter) + size_t(i) * sizeof(float));
    // Has to come last: the view finds only properties that have already been added.
    PtlTypeEditor_view(record);
    return record;
}
