// The writer of particle-type libraries: the layout the reader takes, field
// by field, for every version 5 to 50. The content tool writes the game's
// libraries with it; the tests write libraries of every version.
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "dovidaz/Serialise/BinFileSlots.h"

#include <cstring>

namespace {

// Writes a fixed 16-byte name field. The field starts zeroed and takes at most 15 characters, so
// its last byte stays zero and a longer name is cut; a null name writes 16 zero bytes.
void PtlWriter_name(const char* name) {
    char field[16] = {};
    if (name) {
        const size_t n = strnlen(name, 15);
        std::memcpy(field, name, n);
    }
    BinFileWrite(field, 16);
}

// Writes all kParticleEnvelopeSize time/value pairs with no count in front, so the block has the
// same length for each envelope.
void PtlWriter_envelope(const ParticleTimeValue* envelope) {
    for (int32_t i = 0; i < kParticleEnvelopeSize; ++i) {
        BinFileWriteFloat(envelope[i].time);
        BinFileWriteFloat(envelope[i].value);
    }
}

// Fills places that some versions' layouts hold but for which the record has no value to write.
void PtlWriter_zeros(int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        BinFileWriteByte(0);
}

// Turns seconds into whole 60ths, dropping the fraction: 0.51 gives 30.6 and writes 30. The
// product must fit 16 bits, so the time must stay below about 546 seconds.
int16_t PtlWriter_frames(float seconds) { return int16_t(seconds * 60.0f); }

}  // namespace

// Appends to the stream that is already open. The fields carry no tags or lengths, so order, width
// and version tests must agree with Particles_ReadType; one byte more or less shifts everything
// that follows.
void Particles_WriteType(const ParticleType& t, int32_t v, const char (*soundNames)[16]) {
    PtlWriter_name(t.name);
    if (v >= 43)
        BinFileWriteChar(t.group);
    if (v >= 28) {
        BinFileWriteShort(t.rate);
    } else {
        // Particles per frame: whole multiples of 60 per second write n; a
        // slower rate r writes -60 / r.
        int16_t n = 0;
        // A rate of 120 writes 2 and a rate of 20 writes -3. The division drops the remainder, so
        // 90 writes 1 and 45 writes -1; only multiples and divisors of 60 come through exactly.
        if (t.rate >= 60)
            n = int16_t(t.rate / 60);
        else if (t.rate > 0)
            n = int16_t(-60 / t.rate);
        BinFileWriteShort(n);
    }
    BinFileWriteShort(t.maxLive);
    // From version 28 the times are floats in seconds; before that they are shorts counted in
    // 60ths, so 1.5 seconds writes 90.
    if (v >= 28) {
        BinFileWriteFloat(t.startPhase);
        BinFileWriteFloat(t.onTime);
        BinFileWriteFloat(t.randomOnTime);
        BinFileWriteFloat(t.offTime);
        BinFileWriteFloat(t.randomOffTime);
    } else {
        BinFileWriteShort(PtlWriter_frames(t.startPhase));
        BinFileWriteShort(PtlWriter_frames(t.onTime));
        BinFileWriteShort(PtlWriter_frames(t.randomOnTime));
        BinFileWriteShort(PtlWriter_frames(t.offTime));
        BinFileWriteShort(PtlWriter_frames(t.randomOffTime));
    }
    BinFileWriteByte(t.shape);
    BinFileWriteByte(t.special);
    if (v >= 35)
        BinFileWriteByte(t.byteA);
    BinFileWriteByte(t.kind);
    if (v >= 46)
        BinFileWriteByte(t.textureSet);
    if (v < 39)
        PtlWriter_zeros(1);
    if (v >= 40)
        BinFileWriteByte(t.orientFlag);
    BinFileWriteFloat(t.valueA);
    if (v >= 6) {
        BinFileWriteFloat(t.cutOnRadius);
        BinFileWriteFloat(t.cutOffRadius);
    }
    if (v >= 10)
        BinFileWriteFloat(t.drawCutOffRadius);
    if (v >= 23)
        BinFileWriteFloat(t.soundCutOffRadius);
    if (v >= 24)
        BinFileWriteFloat(t.cameraCutOffRadius);
    if (v < 7)
        PtlWriter_zeros(8);
    BinFileWriteFloat(t.emitterVelocity);
    for (float f : t.emitterVariation)
        BinFileWriteFloat(f);
    // Below version 18, twelve more bytes follow both emitterVariation and randomStart; zeros hold
    // their place.
    if (v < 18)
        PtlWriter_zeros(12);
    for (float f : t.randomStart)
        BinFileWriteFloat(f);
    if (v < 18)
        PtlWriter_zeros(12);
    if (v >= 29)
        for (float f : t.startVelocity)
            BinFileWriteFloat(f);
    for (float f : t.shapeVectors)
        BinFileWriteFloat(f);
    BinFileWriteFloat(t.gravity);
    BinFileWriteFloat(t.life);
    BinFileWriteShort(t.valueB);
    // The older layouts have six bytes here where version 47 on has the single valueC, so valueC
    // is lost when writing them.
    if (v >= 47)
        BinFileWriteChar(t.valueC);
    else
        PtlWriter_zeros(6);
    // Version 49 has a layout of its own: five filler bytes, then valueF, without valueD and
    // valueE. Versions below 49 write nothing here.
    if (v >= 50) {
        BinFileWriteUInt(t.valueF);
        BinFileWriteFloat(t.valueD);
        BinFileWriteFloat(t.valueE);
    } else if (v == 49) {
        PtlWriter_zeros(5);
        BinFileWriteUInt(t.valueF);
    }
    for (float f : t.jitter)
        BinFileWriteFloat(f);
    // Before version 33 a colour is three floats holding the plain component values, so 200 goes
    // out as 200.0 and not as a fraction of 1; the fourth component is not written.
    for (const ParticleColourEntry& c : t.colours) {
        BinFileWriteFloat(c.time);
        if (v >= 33) {
            BinFileWrite(c.colour, 4);
        } else {
            BinFileWriteFloat(float(c.colour[0]));
            BinFileWriteFloat(float(c.colour[1]));
            BinFileWriteFloat(float(c.colour[2]));
        }
    }
    PtlWriter_envelope(t.alpha);
    if (v >= 21) {
        BinFileWriteFloat(t.valueG);
        BinFileWriteFloat(t.valueH);
    }
    BinFileWriteFloat(t.minSize);
    BinFileWriteFloat(t.maxSize);
    PtlWriter_envelope(t.width);
    PtlWriter_envelope(t.height);
    BinFileWriteFloat(t.minRotation);
    BinFileWriteFloat(t.maxRotation);
    PtlWriter_envelope(t.rotation);
    PtlWriter_envelope(t.envelopeA);
    PtlWriter_envelope(t.envelopeB);
    for (float f : t.textureRect)
        BinFileWriteFloat(f);
    PtlWriter_envelope(t.hitRadius);
    BinFileWriteChar(t.hitPointCount);
    if (v >= 17)
        BinFileWriteByte(t.drawLayer);
    if (v >= 31)
        BinFileWriteByte(t.hitMask);
    if (v >= 32) {
        BinFileWriteByte(t.ignoreRange);
        BinFileWriteFloat(t.valueK);
        BinFileWriteFloat(t.valueL);
        BinFileWriteFloat(t.valueM);
    }
    if (v >= 36)
        BinFileWriteFloat(t.rateDivisor);
    if (v >= 30) {
        BinFileWriteFloat(t.pulseOffsetScale);
        BinFileWriteFloat(t.pulseRadiusScale);
        BinFileWriteFloat(t.pulseDuration);
        for (const auto& envelope : t.pulse)
            PtlWriter_envelope(envelope);
    }
    // The count runs up to the last entry with an id or a name, and unused entries before it are
    // written too, so that each entry keeps its index. With only entry 2 in use the count is 3.
    if (v >= 23) {
        int32_t count = 0;
        for (int32_t i = 0; i < kPtlSoundEntries; ++i)
            if (t.sounds[i].id != -1 || (soundNames && soundNames[i][0]))
                count = i + 1;
        BinFileWriteInt(count);
        for (int32_t i = 0; i < count; ++i) {
            PtlWriter_name(soundNames ? soundNames[i] : "");
            BinFileWriteInt(t.sounds[i].mode);
            BinFileWriteInt(t.sounds[i].value);
        }
    } else if (v >= 11) {
        // Versions 11 to 22 store numeric ids and no names, and write every entry without a count,
        // unused ones included.
        for (const ParticleTypeSound& s : t.sounds) {
            BinFileWriteInt(s.id);
            BinFileWriteInt(s.mode);
            BinFileWriteInt(s.value);
        }
    }
    // The count shrinks from an int to a single char at version 41, and starPoints below likewise
    // to a byte, so larger values do not survive in the newer layouts.
    if (v >= 41)
        BinFileWriteChar(t.ghostCount);
    else if (v >= 16)
        BinFileWriteInt(t.ghostCount);
    if (v >= 16)
        BinFileWriteFloat(t.ghostSeparation);
    if (v >= 41)
        BinFileWriteByte(t.starPoints);
    else if (v >= 25)
        BinFileWriteInt(t.starPoints);
    if (v >= 25)
        BinFileWriteFloat(t.starInnerRatio);
    if (v >= 26)
        BinFileWriteFloat(t.growInTime);
    if (v >= 42)
        BinFileWriteByte(t.valueS);
    if (v >= 44)
        BinFileWriteFloat(t.drag);
}

// Writes only what describes the placement. The type goes out by name, since its index depends on
// what is loaded, and the running state in handle and slot is left out.
void Particles_WritePlaced(const PlacedEmitter& p, int32_t v) {
    BinFileWriteFloat(p.position.x);
    BinFileWriteFloat(p.position.y);
    BinFileWriteFloat(p.position.z);
    if (v >= 7) {
        BinFileWriteShort(p.placeAngleZ);
        BinFileWriteShort(p.placeAngleY);
        BinFileWriteShort(p.emitAngleZ);
        BinFileWriteShort(p.emitAngleY);
    } else {
        // Before version 7 the two emission angles are full ints and the placement angles have no
        // place, so those are dropped.
        BinFileWriteInt(p.emitAngleZ);
        BinFileWriteInt(p.emitAngleY);
    }
    if (v >= 22)
        BinFileWriteShort(p.emitAngleX);
    // Versions 8 to 33 hold the phase as whole 60ths: 0.25 writes 15. Below version 8 it is not
    // stored.
    if (v >= 34)
        BinFileWriteFloat(p.phase);
    else if (v >= 8)
        BinFileWriteInt(int32_t(p.phase * 60.0f));
    PtlWriter_name(p.typeName);
    if (v >= 9) {
        BinFileWriteInt(p.switchMode);
        BinFileWriteInt(p.switchIndex);
        BinFileWriteFloat(p.switchValue);
    }
    if (v >= 12) {
        BinFileWriteShort(p.planeMode);
        BinFileWriteShort(p.planeAngle);
        BinFileWriteFloat(p.planeHeight);
    }
    if (v >= 13)
        BinFileWriteFloat(p.bounce);
    if (v >= 15)
        BinFileWriteShort(p.areaId);
    // The cast only changes the type to suit the call; the 16 bits stay the same, so a priority of
    // 40000 goes out as -25536.
    if (v >= 27) {
        BinFileWriteShort(int16_t(p.priority));
        BinFileWriteByte(p.priorityFlags);
    }
    if (v >= 36)
        BinFileWriteByte(p.visibilityMask);
    if (v >= 38) {
        BinFileWriteByte(p.orientOn);
        BinFileWriteShort(p.orientAngleX);
        BinFileWriteShort(p.orientAngleY);
    }
    if (v >= 45)
        BinFileWriteFloat(p.scale);
}

namespace {
// Writes version, group names, types and placed records in that order to whichever source the
// caller selected; the memory path passes a null file. The single writes are not checked, so the
// result of BinFileClose decides success.
int32_t PtlWriter_write(const char* file, int32_t v, const PtlWriteLibrary& library) {
    if (!BinFileOpen(file, kBinFileWrite))
        return 0;
    BinFileWriteInt(v);
    // Null group names count as zero groups whatever groupCount says. Version 43 on still writes
    // that zero, and versions 48 to 50 go on to write their types.
    const int32_t groups = library.groupNames ? library.groupCount : 0;
    if (v >= 43) {
        BinFileWriteInt(groups);
        for (int32_t i = 0; i < groups; ++i)
            BinFileWrite(library.groupNames[i], 16);
    }
    // Versions 43 to 47 without group names hold no type count and no types.
    if (!(v >= 43 && v <= 47 && groups == 0)) {
        BinFileWriteInt(library.typeCount);
        for (int32_t i = 0; i < library.typeCount; ++i)
            Particles_WriteType(library.types[i], v,
                                library.soundNames ? library.soundNames[i] : nullptr);
    }
    // Nothing marks this section. Without writePlaced the file simply ends after the types, while
    // writePlaced with no records still writes a count of 0.
    if (library.writePlaced) {
        BinFileWriteInt(library.placedCount);
        for (int32_t i = 0; i < library.placedCount; ++i)
            Particles_WritePlaced(library.placed[i], v);
    }
    return BinFileClose();
}
}  // namespace

int32_t Particles_WriteLibrary(const char* file, int32_t v, const PtlWriteLibrary& library) {
    if (v < kPtlVersionMin || v > kPtlVersionMax || !file)
        return 0;
    // The pak directory and the source are set before PtlWriter_write opens the stream, because
    // the open acts on the source chosen for it.
    BinFileSetPakDir(nullptr);
    BinFileSetNextSource(kBinFileSourceFile);
    return PtlWriter_write(file, v, library);
}

int64_t Particles_WriteLibraryToMemory(void* buffer, int64_t size, int32_t v,
                                       const PtlWriteLibrary& library) {
    if (v < kPtlVersionMin || v > kPtlVersionMax || !buffer || size <= 0)
        return 0;
    BinFileSetNextSource(kBinFileSourceMemory);
    BinFileSetMemory(buffer, size);
    if (!PtlWriter_write(nullptr, v, library))
        return 0;
    // The stream's memory pointer has moved past the last byte written, so its distance from the
    // start of the buffer is the length.
    return static_cast<uint8_t*>(BinFileGetMemory()) - static_cast<uint8_t*>(buffer);
}
