// libFuzzer target for the audio configuration reader: the bytes read as
// "audio\music.cfg" into the interface's music player (its memory a small
// block, so that tracks run past it), as "audio\audio.cfg" into a fresh sound
// interface, then as the level file's sound keywords and as
// "audio\audiolog.cfg"; every sample is then played once through its group
// and the level's overrides, and every music kind once through the player.
// Nothing may be read or written outside the tables. Built by tools/fuzz.sh with clang; not part
// of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "davade/qofile/qofpar.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Sound/SoundInterface.h"

namespace {

MemoryManager g_audioConfigFuzzPool{"AudioConfigFuzz"};

bool AudioConfigFuzzStart() {
    static FrameworkArena arena{};
    if (!FrameworkArenaTake(&arena, 0x800000))
        return false;
    return FrameworkMemoryStartUp(&g_audioConfigFuzzPool, &arena.cursor, &arena.end, 0x600000, 0,
                                  nullptr);
}

QoFPar* AudioConfigFuzzOpen(std::vector<uint8_t>& bytes) {
    const int32_t handle = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
    return handle ? QoFParOpenHandle("fuzz.cfg", handle) : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = AudioConfigFuzzStart();
    if (!started || size > 0x40000)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    auto* si = new SoundInterface;
    if (!si || !si->Init()) {
        delete si;
        return 0;
    }
    if (QoFPar* r = AudioConfigFuzzOpen(bytes)) {
        static uint8_t memory[8192];
        uintptr_t cursor = reinterpret_cast<uintptr_t>(memory);
        si->musicPlayer.InitFromReader(r, "FRE", &cursor, cursor + sizeof memory);
        QoFParClose(r);
        QoMusicPlayer& p = si->musicPlayer;
        if (p.bank &&
            (p.trackCount > p.bank->trackCapacity || p.startPointCount > kQoMusicStartPointMax ||
             cursor > reinterpret_cast<uintptr_t>(memory) + sizeof memory))
            std::abort();
        for (int32_t i = 0; i < p.trackCount; ++i) {
            const QoMusicTrack& t = p.tracks[i];
            if (!std::memchr(t.path, 0, sizeof t.path) || !std::memchr(t.name, 0, sizeof t.name) ||
                t.startPointCount < 0 ||
                (t.startPointCount &&
                 (t.startPoints < p.startPoints ||
                  t.startPoints + t.startPointCount > p.startPoints + p.startPointCount)))
                std::abort();
            p.tracks[i].sample[0] = p.tracks[i].sample[1] = i;
        }
        for (int32_t kind = 1; kind <= 32; kind <<= 1)
            QoMusicPlay(&p, kind, 0);
        QoMusicUpdate(&p, 0.5f);
        QoMusicStop(&p, 0x3F, 1);
        QoMusicStopAll(&p);
    }
    if (QoFPar* r = AudioConfigFuzzOpen(bytes)) {
        SoundInterfaceReadConfig(r, &si->groups);
        QoFParClose(r);
    }
    if (QoFPar* r = AudioConfigFuzzOpen(bytes)) {
        QoFParPushCommands(r, SoundLevelKeywords);
        while (QoFParGetLine(r))
            if (QoFParGetWord(r))
                QoFParInterpretWord(r);
        QoFParClose(r);
    }
    if (QoFPar* r = AudioConfigFuzzOpen(bytes)) {
        SoundAudioLogReadConfig(r);
        QoFParClose(r);
    }
    si->OnThingEvent(kFrameworkEventEnterLevel, nullptr);
    for (int32_t i = 0; i < si->sampleCount; ++i)
        si->PlaySampleNoHandle(i, nullptr, 1.0f, 1.0f, -1, 0);
    if (si->sampleCount > kSoundSampleMax || si->groups.sequenceCount > kSampleSequenceMax ||
        si->groups.memberCount > kSampleSequenceMembersMax)
        std::abort();
    si->OnListenerEvent(kFrameworkEventLevelFreed, nullptr);
    delete si;
    SoundInterfaceResetForTests();
    return 0;
}
