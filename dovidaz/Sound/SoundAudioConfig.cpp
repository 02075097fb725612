// The audio configuration: "audio\audio.cfg" into the sample table and
// groups, "audio\audiolog.cfg" into the audio log's switches, and the level
// file's sound keywords. All three are outside input: words are bounded,
// paths checked, counts and indices kept inside the tables.
#include "davade/pc/qoreport.h"
#include "davade/qocore/qosoundevent.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qoheap.h"
#include "davade/qofile/qopath.h"
#include "davade/qomath/qofastlog.h"
#include "davade/qosound/qosoundengine.h"
#include "davade/qosound/qosoundfile.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"

#include <strings.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>

SoundAudioLogSwitches g_soundAudioLog = {};

namespace {

constinit uint32_t g_audioConfigHash[256] = {};
constinit bool g_audioConfigHashBuilt = false;

// Reader state of one load.
constinit char* g_audioConfigBasePath = nullptr;
constinit char* g_audioConfigPath = nullptr;
constinit SampleSequenceTable* g_audioConfigGroups = nullptr;

constinit int32_t g_audioConfigLogCount = 0;
// Holds the longest line AudioConfigLogV can build: the 14-character prefix, up to 255 characters
// of message and the terminator make 270 bytes, and this has 272.
constinit char g_audioConfigLogLast[256 + 16] = {};

constexpr int32_t kAudioConfigPathMax = 255;

struct AudioConfigPickMode {
    // 0 means not computed yet: AudioConfigFindPickMode fills it from the name at the first
    // lookup, which is why the table below is not const.
    uint32_t hash;
    int32_t value;
    const char* name;
};
constinit AudioConfigPickMode g_audioConfigPickModes[] = {
    {0, kSamplePickNoRepeat, "NOREPEAT"},
    {0, kSamplePickSomeRepeat, "SOMEREPEAT"},
    {0, kSamplePickLinear, "LINEAR"},
    {0, kSamplePickPingPong, "PINGPONG"},
};

bool AudioConfigIs(const QoFPar* r, const char* word) { return strcasecmp(r->word, word) == 0; }

float AudioConfigClamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
int32_t AudioConfigClampInt(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// "volume": above 0 sets min(value, 16383); 0 or less leaves it.
void AudioConfigVolume(QoFPar* r, int16_t* volume) {
    const int32_t v = QoFParGetInt(r);
    if (v > 0)
        *volume = int16_t(v < 16383 ? v : 16383);
}

// "newvolume": below 0 decibels (not below -96), else a factor of full
// volume; held to 32767 so that a large factor cannot wrap the 16-bit field.
void AudioConfigNewVolume(QoFPar* r, int16_t* volume) {
    // Split at zero: -20 is read as decibels, 16383 * 10^-1, about 1638; 0.5 is a factor and gives
    // 8191. 0 falls on the factor side, so it means silence, not 0 decibels. Unlike "volume", this
    // writes the field for each value.
    float v = QoFParGetFloat(r);
    float out;
    if (v < 0.0f) {
        if (v < -96.0f)
            v = -96.0f;
        out = 16383.0f * QoPow10Fast(v / 20.0f);
    } else {
        out = v * 16383.0f;
    }
    *volume = int16_t(out >= 32767.0f ? 32767 : int32_t(out));
}

// ---- "audio\audio.cfg"

void AudioConfigIfPlatform(QoFPar* r);
void AudioConfigEndIfPlatform(QoFPar* r);
void AudioConfigBasePath(QoFPar* r);
void AudioConfigDefault(QoFPar* r);
void AudioConfigIgnore(QoFPar*) {}
void AudioConfigSample(QoFPar* r);
void AudioConfigGroup(QoFPar* r);
void AudioConfigVolScale3D(QoFPar* r) {
    if (g_soundInterface)
        g_soundInterface->SetVolScale3D(QoFParGetFloat(r));
}
void AudioConfigBleedNear(QoFPar* r) {
    if (g_soundInterface)
        g_soundInterface->SetBleedNear(QoFParGetFloat(r));
}
void AudioConfigBleedFar(QoFPar* r) {
    if (g_soundInterface)
        g_soundInterface->SetBleedFar(QoFParGetFloat(r));
}
void AudioConfigBleedMax(QoFPar* r) {
    if (g_soundInterface)
        g_soundInterface->SetBleedMax(QoFParGetFloat(r));
}

// Shared by LoadAudioConfig and SoundInterfaceReadConfig. The null pair ends the table, so new
// keywords go before it. "EndIfPlatform" is not listed: a block that is read has pushed nothing,
// so nothing may be popped at its end.
constinit const QoFParCommand kAudioConfigKeywords[] = {
    {"IfPlatform", AudioConfigIfPlatform}, {"BasePath", AudioConfigBasePath},
    {"Default", AudioConfigDefault},       {"Audio", AudioConfigIgnore},
    {"Sample", AudioConfigSample},         {"Group", AudioConfigGroup},
    {"Reverb", AudioConfigIgnore},         {"VolScale3D", AudioConfigVolScale3D},
    {"BleedNear", AudioConfigBleedNear},   {"BleedFar", AudioConfigBleedFar},
    {"BleedMax", AudioConfigBleedMax},     {nullptr, nullptr},
};
constinit const QoFParCommand kAudioConfigSkipKeywords[] = {
    {"EndIfPlatform", AudioConfigEndIfPlatform},
    {nullptr, nullptr},
};

// The platform words run to the end of the line or to a word starting with ';'. "IfPlatform OTHER
// WINPC" leaves the main table in place and the block is read. "IfPlatform OTHER" pushes a table
// whose one keyword, "EndIfPlatform", pops it again.
void AudioConfigIfPlatform(QoFPar* r) {
    while (QoFParGetWord(r) && r->word[0] != ';')
        if (AudioConfigIs(r, "WINPC"))
            return;
    QoFParPushCommands(r, kAudioConfigSkipKeywords);
}

void AudioConfigEndIfPlatform(QoFPar* r) { QoFParPopCommands(r); }

void AudioConfigBasePath(QoFPar* r) {
    SoundPoolStrFree(g_audioConfigBasePath);
    g_audioConfigBasePath = nullptr;
    if (QoFParGetWord(r))
        g_audioConfigBasePath = SoundPoolStrDup(r->word);
}

void AudioConfigDefault(QoFPar* r) {
    SoundInterface* si = g_soundInterface;
    if (!si)
        return;
    // Only near, far and model come from the line; the precedence is set here. "Sample" lines read
    // later start from these values through GetDefaultFalloff, unless a level falloff stands in
    // front of them.
    si->globalFalloff.precedence = kSoundPrecedenceGlobal;
    SoundInterface::ReadFalloff(r, &si->globalFalloff);
}

// "fname": the base path and the word, checked, registered as an effect.
void AudioConfigFileName(QoFPar* r, SoundSample* s) {
    if (!QoFParGetWord(r))
        return;
    char path[kAudioConfigPathMax + 1];
    // Base and name are joined as they are, with no separator added: "audio\sfx" and "hit.wav"
    // give "audio\sfxhit.wav", so the base has to end in its own separator.
    const char* base = g_audioConfigBasePath ? g_audioConfigBasePath : "";
    const int n = std::snprintf(path, sizeof path, "%s%s", base, r->word);
    // snprintf returns the length it wanted, not what it wrote, so a value above 255 means the
    // path was cut. A cut path could name another file, so it must not be registered.
    if (n < 0 || n > kAudioConfigPathMax) {
        QO_WARNING("audio.cfg: sound file name too long: %s%s", base, r->word);
        return;
    }
    if (!QoPathIsUserSafe(path)) {
        QO_WARNING("audio.cfg: sound file name leaves the data folder: %s", path);
        return;
    }
    const int32_t id = QoSoundRegisterSample(path, 0);
    // The file id shares the flags word. The mask clears only the id's bits, so "loop" or "global"
    // read earlier on the line survive. An id out of range leaves the record's file as it was.
    if (id >= 0 && id < kSoundSampleMax)
        s->flags = (s->flags & ~kSoundSampleFileMask) | uint32_t(id);
}

// Builds the record on the stack, with the keys in any order, then hands it to AddSample. Words
// that are no key are passed over.
void AudioConfigSample(QoFPar* r) {
    SoundInterface* si = g_soundInterface;
    if (!si)
        return;
    SoundSample s{};
    s.nearDist = 0.0f;
    s.farDist = 0.0f;
    s.falloff = kSoundFalloffLinear;
    s.precedence = kSoundPrecedenceNone;
    SoundFalloff d;
    si->GetDefaultFalloff(&d);
    // Precedence 0 counts as no default. Otherwise the sample starts with all four values, so a
    // line that names only "near" keeps the default's far distance and model.
    if (d.precedence > 0) {
        s.nearDist = d.nearDist;
        s.farDist = d.farDist;
        s.falloff = d.model;
        s.precedence = d.precedence;
    }
    // Owned here until AddSample stores the pointer itself in the table; from then on the
    // destructor of SoundInterface frees it. A second "name" on the line frees the first.
    char* name = nullptr;
    while (QoFParGetWord(r)) {
        if (AudioConfigIs(r, "name")) {
            if (QoFParGetWord(r)) {
                SoundPoolStrFree(name);
                name = SoundPoolStrDup(r->word);
            }
        } else if (AudioConfigIs(r, "fname")) {
            AudioConfigFileName(r, &s);
        } else if (AudioConfigIs(r, "pitch")) {
            s.pitch = QoFParGetInt(r);
        } else if (AudioConfigIs(r, "pan")) {
            s.pan = AudioConfigClamp(QoFParGetFloat(r), -1.0f, 1.0f);
        } else if (AudioConfigIs(r, "pri")) {
            // Clamped while still an int: cast directly, 200 would turn into -56 in the 8-bit
            // field.
            s.priority = int8_t(AudioConfigClampInt(QoFParGetInt(r), -128, 127));
        } else if (AudioConfigIs(r, "loop")) {
            s.flags |= kSoundSampleLoop;
        } else if (AudioConfigIs(r, "pitch_rnd")) {
            s.pitchVariation = AudioConfigClamp(QoFParGetFloat(r), 0.0f, 1.0f);
        } else if (AudioConfigIs(r, "volume")) {
            AudioConfigVolume(r, &s.volume);
        } else if (AudioConfigIs(r, "newvolume")) {
            AudioConfigNewVolume(r, &s.volume);
        } else if (AudioConfigIs(r, "nofade") || AudioConfigIs(r, "noduck")) {
            s.flags |= kSoundSampleNoFade;
        } else if (AudioConfigIs(r, "volume_rnd")) {
            // The range is negative where that of "pitch_rnd" is positive. PlaySample scales both
            // with one random number, so a play that is raised in pitch is lowered in volume.
            s.volumeVariation = AudioConfigClamp(QoFParGetFloat(r), -1.0f, 0.0f);
        } else if (AudioConfigIs(r, "linear")) {
            s.falloff = kSoundFalloffLinear;
            // The keys about distance also set the precedence. At play, a global or level falloff
            // replaces these values only if its own is higher.
            s.precedence = kSoundPrecedenceSample;
        } else if (AudioConfigIs(r, "invx2")) {
            s.falloff = kSoundFalloffInvSquare;
            s.precedence = kSoundPrecedenceSample;
        } else if (AudioConfigIs(r, "near")) {
            s.nearDist = AudioConfigClamp(QoFParGetFloat(r), 0.0f, 250.0f);
            s.precedence = kSoundPrecedenceSample;
        } else if (AudioConfigIs(r, "far")) {
            s.farDist = AudioConfigClamp(QoFParGetFloat(r), 0.0f, 250.0f);
            s.precedence = kSoundPrecedenceSample;
        } else if (AudioConfigIs(r, "global")) {
            s.flags |= kSoundSampleGlobal;
        } else if (AudioConfigIs(r, "rumble")) {
            s.rumble1 = AudioConfigClamp(QoFParGetFloat(r), 0.0f, 5.0f);
            s.rumble2 = AudioConfigClampInt(QoFParGetInt(r), 0, 255);
            s.rumble3 = AudioConfigClamp(QoFParGetFloat(r), 0.0f, 5.0f);
            s.rumble4 = AudioConfigClamp(QoFParGetFloat(r), 0.0f, 5.0f);
        } else if (AudioConfigIs(r, "fcat")) {
            s.category = uint16_t(AudioConfigClampInt(QoFParGetInt(r), 0, 65535));
        }
    }
    s.name = name;
    s.flags &= ~((1u << 16) | (1u << 18) | (1u << 20));
    s.flags |= kSoundSampleDefined;
    // AddSample refuses a full table too, but it does not free the name. Testing here first leaves
    // the string either stored in the table or freed.
    if (si->sampleCount >= kSoundSampleMax) {
        QO_WARNING("audio.cfg: more than %d samples, %s dropped", kSoundSampleMax,
                   name ? name : "(unnamed)");
        SoundPoolStrFree(name);
        return;
    }
    si->AddSample(&s);
}

int32_t AudioConfigFindPickMode(const char* word) {
    const uint32_t h = SoundHashStringUpper(word);
    for (AudioConfigPickMode& m : g_audioConfigPickModes) {
        if (!m.hash)
            m.hash = SoundHashStringUpper(m.name);
        if (m.hash == h && strcasecmp(m.name, word) == 0)
            return m.value;
    }
    return kSamplePickNoRepeat;
}

// The first word names the lead sample, the rest are members: "Group step step1 step2 seq LINEAR".
// Names are looked up at once, so the "Sample" lines have to come before the group that uses them.
void AudioConfigGroup(QoFPar* r) {
    SoundInterface* si = g_soundInterface;
    SampleSequenceTable* t = g_audioConfigGroups;
    if (!si || !t || !QoFParGetWord(r))
        return;
    const int32_t lead = si->FindSample(r->word);
    if (lead < 0)
        return;
    const int32_t group = SoundSequenceCreate(t, lead);
    if (group < 0) {
        QO_WARNING("audio.cfg: no room for the group of %s; its members are dropped", r->word);
        return;
    }
    while (QoFParGetWord(r)) {
        // "seq" is kept away from FindSample, which would log it as a missing sample. A member
        // that is not found is skipped and the others still join.
        const int32_t member = AudioConfigIs(r, "seq") ? -1 : si->FindSample(r->word);
        if (member >= 0) {
            // The member list is shared by the groups, so this counts the whole table: a short
            // group can be refused because earlier ones filled it.
            if (t->memberCount < kSampleSequenceMembersMax)
                SequenceAddSample(t, group, member);
            else
                QO_WARNING("audio.cfg: group member list full, %s dropped", r->word);
        } else if (AudioConfigIs(r, "seq")) {
            SoundSequenceSetMode(
                t, group,
                QoFParGetWord(r) ? AudioConfigFindPickMode(r->word) : kSamplePickNoRepeat);
        }
    }
}

// ---- "audio\audiolog.cfg"

template <uint8_t SoundAudioLogSwitches::*Field>
void AudioLogSwitch(QoFPar* r) {
    g_soundAudioLog.*Field = uint8_t(QoFParGetInt(r));
}
void AudioLogOnlyPlay(QoFPar* r) {
    // Cleared before the word is read, so "OnlyPlay" alone switches the filter off and a later
    // line replaces an earlier one. A long word is cut to the field.
    g_soundAudioLog.filter[0] = 0;
    // An empty quoted word reads as one blank: it clears the filter too.
    if (QoFParGetWord(r) && std::strcmp(r->word, " ") != 0)
        std::snprintf(g_soundAudioLog.filter, sizeof g_soundAudioLog.filter, "%s", r->word);
}

constinit const QoFParCommand kAudioLogKeywords[] = {
    {"GamePlay", AudioLogSwitch<&SoundAudioLogSwitches::gamePlay>},
    {"OneShot", AudioLogSwitch<&SoundAudioLogSwitches::oneShot>},
    {"Looping", AudioLogSwitch<&SoundAudioLogSwitches::looping>},
    {"VolumeAdjust", AudioLogSwitch<&SoundAudioLogSwitches::volumeAdjust>},
    {"OnlyLog", AudioLogSwitch<&SoundAudioLogSwitches::onlyLog>},
    {"Loading", AudioLogSwitch<&SoundAudioLogSwitches::loading>},
    {"OutOfMem", AudioLogSwitch<&SoundAudioLogSwitches::outOfMem>},
    {"MissingSFX", AudioLogSwitch<&SoundAudioLogSwitches::missingSfx>},
    {"Cleanup", AudioLogSwitch<&SoundAudioLogSwitches::cleanup>},
    {"UnknownSample", AudioLogSwitch<&SoundAudioLogSwitches::unknownSample>},
    {"Buffers", AudioLogSwitch<&SoundAudioLogSwitches::buffers>},
    {"QoMusic", AudioLogSwitch<&SoundAudioLogSwitches::qoMusic>},
    {"OnlyPlay", AudioLogOnlyPlay},
    {nullptr, nullptr},
};

// ---- The level file's keywords

// "SampleOverride" keys: those of "Sample" that a level may change.
void AudioConfigOverrideKeys(QoFPar* r, SampleOverride* o) {
    // The record already holds the sample's own values, set by InitFromSample, so only the keys
    // named here change. "loop" can switch looping on; no key switches it off.
    while (QoFParGetWord(r)) {
        if (AudioConfigIs(r, "pitch")) {
            o->pitch = QoFParGetInt(r);
        } else if (AudioConfigIs(r, "pri")) {
            o->priority = int8_t(AudioConfigClampInt(QoFParGetInt(r), -128, 127));
        } else if (AudioConfigIs(r, "loop")) {
            o->loop = 1;
        } else if (AudioConfigIs(r, "pitch_rnd")) {
            o->pitchVariation = AudioConfigClamp(QoFParGetFloat(r), 0.0f, 1.0f);
        } else if (AudioConfigIs(r, "volume")) {
            AudioConfigVolume(r, &o->volume);
        } else if (AudioConfigIs(r, "newvolume")) {
            AudioConfigNewVolume(r, &o->volume);
        } else if (AudioConfigIs(r, "volume_rnd")) {
            o->volumeVariation = AudioConfigClamp(QoFParGetFloat(r), -1.0f, 0.0f);
        } else if (AudioConfigIs(r, "linear")) {
            o->falloff = kSoundFalloffLinear;
            // Needed for the distances to count: PlaySample takes an override's near, far and
            // model only if its precedence is above that of the falloff in force.
            o->precedence = kSoundPrecedenceOverride;
        } else if (AudioConfigIs(r, "invx2") || AudioConfigIs(r, "inv_xsqr")) {
            o->falloff = kSoundFalloffInvSquare;
            o->precedence = kSoundPrecedenceOverride;
        } else if (AudioConfigIs(r, "near")) {
            o->nearDist = AudioConfigClamp(QoFParGetFloat(r), 0.0f, 250.0f);
            o->precedence = kSoundPrecedenceOverride;
        } else if (AudioConfigIs(r, "far")) {
            o->farDist = AudioConfigClamp(QoFParGetFloat(r), 0.0f, 250.0f);
            o->precedence = kSoundPrecedenceOverride;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Hashes

void SoundInterface::BuildHashTable() {
    if (g_audioConfigHashBuilt)
        return;
    for (uint32_t i = 0; i < 256; ++i) {
        // Each entry is the byte taken through eight steps of the CRC-32 polynomial, highest bit
        // first. For 1 the set bit reaches the top after seven shifts and the eighth gives
        // 0x04C11DB7; entry 0 stays 0.
        uint32_t c = i << 24;
        for (int k = 0; k < 8; ++k)
            c = c & 0x80000000u ? (c << 1) ^ 0x04C11DB7u : c << 1;
        g_audioConfigHash[i] = c;
    }
    g_audioConfigHashBuilt = true;
}

namespace {

uint32_t AudioConfigHashStep(uint32_t h, uint8_t c) {
    // The byte leaving at the top is mixed with the input to choose the entry. Both are below 256,
    // so the index stays in the table.
    return (h << 8) ^ g_audioConfigHash[(h >> 24) ^ c];
}
uint8_t AudioConfigUpper(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

}  // namespace

uint32_t SoundHashBytes(const void* data, int32_t length) {
    SoundInterface::BuildHashTable();
    // Starts at 0 and ends without an inversion, so the values differ from the usual CRC-32, and
    // leading zero bytes do not count. Null data or a length of 0 or less gives 0.
    uint32_t h = 0;
    for (int32_t i = 0; data && i < length; ++i)
        h = AudioConfigHashStep(h, static_cast<const uint8_t*>(data)[i]);
    return h;
}

uint32_t SoundHashString(const char* text) {
    return text ? SoundHashBytes(text, int32_t(std::strlen(text))) : 0;
}

uint32_t SoundHashStringN(const char* text, int32_t n) {
    return text && n > 0 ? SoundHashBytes(text, int32_t(strnlen(text, size_t(n)))) : 0;
}

// Folds case byte by byte, so "Hit" and "HIT" share a hash. AddSample and FindSample need that, as
// sample names are compared without case.
uint32_t SoundHashBytesUpper(const void* data, int32_t length) {
    SoundInterface::BuildHashTable();
    uint32_t h = 0;
    for (int32_t i = 0; data && i < length; ++i)
        h = AudioConfigHashStep(h, AudioConfigUpper(static_cast<const uint8_t*>(data)[i]));
    return h;
}

uint32_t SoundHashStringUpper(const char* text) {
    return text ? SoundHashBytesUpper(text, int32_t(std::strlen(text))) : 0;
}

// ---------------------------------------------------------------------------
// The audio configuration

void SoundInterface::ReadFalloff(QoFPar* r, SoundFalloff* record) {
    // Changes only what the line names and leaves the precedence to the caller: AudioConfigDefault
    // and LevelFallOff set it beforehand.
    while (QoFParGetWord(r)) {
        if (AudioConfigIs(r, "near")) {
            record->nearDist = QoFParGetFloat(r);
        } else if (AudioConfigIs(r, "far")) {
            record->farDist = QoFParGetFloat(r);
        } else if (AudioConfigIs(r, "falloff") && QoFParGetWord(r)) {
            if (AudioConfigIs(r, "Linear"))
                record->model = kSoundFalloffLinear;
            else if (AudioConfigIs(r, "invx2") || AudioConfigIs(r, "inv_xsqr"))
                record->model = kSoundFalloffInvSquare;
        }
    }
}

// Returns the sample count, also when nothing was added: a caller sees success by the count having
// grown.
int32_t SoundInterface::AddSample(const SoundSample* record) {
    if (!record || !samples || !buckets)
        return sampleCount;
    if (sampleCount >= kSoundSampleMax) {
        QO_WARNING("audio.cfg: more than %d samples, %s dropped", kSoundSampleMax,
                   record->name ? record->name : "(unnamed)");
        return sampleCount;
    }
    const int32_t index = sampleCount;
    SoundSample& slot = samples[index];
    // Distances go by precedence, the other fields by the newer record. If the slot holds an equal
    // or higher precedence, its near, far, model and precedence are put back after the copy.
    const bool distance = record->precedence > slot.precedence;
    const SoundSample old = slot;
    slot = *record;
    slot.flags &= kSoundSampleCopiedFlags;
    if (!distance) {
        slot.nearDist = old.nearDist;
        slot.farDist = old.farDist;
        slot.falloff = old.falloff;
        slot.precedence = old.precedence;
    }
    SoundAudioLogIfFalse((record->flags & kSoundSampleFileMask) != kSoundSampleNoFile,
                         "Dodgy value in audio.cfg for sample %s",
                         record->name ? record->name : "");
    const uint32_t bucket = SoundHashStringUpper(slot.name) & 0xFF;
    // Added at the head, so of two samples with one name the later is found: with "hit" at 3 and 9
    // the bucket leads to 9, and 9 to 3.
    slot.next = buckets[bucket];
    buckets[bucket] = int16_t(index);
    return ++sampleCount;
}

void SoundInterface::LoadAudioConfig() {
    // Comes before the samples register their files: MarkSamplesUsed takes file ids below
    // musicTrackCount for music.
    LoadMusicConfig();
    g_audioConfigPath = SoundPoolStrDup("audio\\audio.cfg");
    g_audioConfigGroups = &groups;
    sampleCount = 0;
    if (QoFPar* r = QoFParOpen("audio\\audio.cfg")) {
        QoFParPushCommands(r, kAudioConfigKeywords);
        while (QoFParGetLine(r))
            if (QoFParGetWord(r))
                QoFParInterpretWord(r);
        QoFParClose(r);
    } else {
        SoundAudioLogIfFalse(false, "Cannot find audio.cfg, is your path setup correctly?");
    }
    QoSoundRegisterSample(nullptr, 0);

    std::memset(wanted, 0, sizeof wanted);
    QoSoundEventManager* m = QoSoundEventManager::Get();
    if (QoSoundEventSetSampleSet(wanted, kSoundSetWords) && !QoSoundIsOff())
        m->Update(0);
    // One bit for the file of each "global" sample: id 37 sets bit 5 of word 1. Update copies this
    // set back into wanted, so those files stay asked for whatever the level.
    std::memset(baseResident, 0, sizeof baseResident);
    for (int32_t i = 0; samples && i < sampleCount; ++i) {
        const SoundSample& s = samples[i];
        const int32_t id = s.FileId();
        if ((s.flags & kSoundSampleGlobal) && uint32_t(id) < uint32_t(kSoundSampleMax))
            baseResident[id >> 5] |= 1u << (id & 31);
    }
    std::memcpy(wanted, baseResident, sizeof wanted);

    // One megabyte for the manager's bank, passed as start and end; the end is one past the last
    // byte. Without a heap from CreateSampleHeap this step is left out.
    if (QoMemHeap* heap = SampleHeap())
        if (void* block = QoMemHeapAllocAligned(heap, 1u << 20, 16, 0))
            if (m)
                m->SetBankBuffer(block, static_cast<uint8_t*>(block) + (1u << 20));
    audioConfigLoaded = 1;

    SoundPoolStrFree(g_audioConfigBasePath);
    SoundPoolStrFree(g_audioConfigPath);
    g_audioConfigBasePath = nullptr;
    g_audioConfigPath = nullptr;
    g_audioConfigGroups = nullptr;
}

// Reads from a parser the caller opened, and does not close it. Groups go to the given table, but
// samples go to g_soundInterface, after those already there, since the count is not reset.
void SoundInterfaceReadConfig(QoFPar* r, SampleSequenceTable* groups) {
    g_audioConfigGroups = groups;
    QoFParPushCommands(r, kAudioConfigKeywords);
    while (QoFParGetLine(r))
        if (QoFParGetWord(r))
            QoFParInterpretWord(r);
    SoundPoolStrFree(g_audioConfigBasePath);
    g_audioConfigBasePath = nullptr;
    g_audioConfigGroups = nullptr;
}

void SoundInterface::LoadAudioLogConfig() {
    g_soundAudioLog.started = 1;
    if (QoFPar* r = QoFParOpen("audio\\audiolog.cfg")) {
        SoundAudioLogReadConfig(r);
        QoFParClose(r);
    }
}

void SoundAudioLogReadConfig(QoFPar* r) {
    QoFParPushCommands(r, kAudioLogKeywords);
    while (QoFParGetLine(r))
        if (QoFParGetWord(r))
            QoFParInterpretWord(r);
}

// ---------------------------------------------------------------------------
// Level keywords

int32_t SoundInterface::LevelSampleOverride(QoFPar* r) {
    // Works on the global interface and returns 0 when an override was stored, else -1. The
    // override waits in pendingOverrides until the enter-level event.
    SoundInterface* si = g_soundInterface;
    if (!si || !QoFParGetWord(r))
        return -1;
    const int32_t index = si->FindSample(r->word);
    const SoundSample* s = si->GetSample(index);
    if (!s)
        return -1;
    // A second line for the same sample starts again from the sample's values; nothing of the
    // first line is kept.
    SoundPoolDelete(si->pendingOverrides[index]);
    si->pendingOverrides[index] = nullptr;
    SampleOverride* o = SoundPoolNew<SampleOverride>();
    if (!o)
        return -1;
    o->InitFromSample(s);
    si->pendingOverrides[index] = o;
    si->pendingLevelRead = 1;
    AudioConfigOverrideKeys(r, o);
    return 0;
}

void SampleOverride::InitFromSample(const SoundSample* s) {
    if (!s)
        return;
    loop = s->flags & kSoundSampleLoop ? 1 : 0;
    noFade = s->flags & kSoundSampleNoFade ? 1 : 0;
    pitch = s->pitch;
    pitchVariation = s->pitchVariation;
    volume = s->volume;
    volumeVariation = s->volumeVariation;
    priority = s->priority;
    nearDist = s->nearDist;
    farDist = s->farDist;
    falloff = s->falloff;
    // The sample's own precedence comes along, so an override that names no distance key cannot
    // win over a global or level falloff that beat the sample.
    precedence = s->precedence;
}

int32_t SoundInterface::LevelFallOff(QoFPar* r) {
    // Distances start at 0 with a linear model, not from the global default, so a level line has
    // to name near and far itself. SetLevelFalloff copies the record and puts it in force at once,
    // without waiting for the enter-level event.
    SoundFalloff f{0.0f, 0.0f, kSoundFalloffLinear, kSoundPrecedenceLevel};
    ReadFalloff(r, &f);
    if (g_soundInterface)
        g_soundInterface->SetLevelFalloff(&f);
    return 0;
}

int32_t SoundInterface::LevelVolumeScale(QoFPar* r) {
    const float v = QoFParGetFloat(r);
    if (g_soundInterface)
        g_soundInterface->SetLevelVolumeScale(v);
    return 0;
}

int32_t SoundInterface::LevelNearScale(QoFPar* r) {
    const float v = QoFParGetFloat(r);
    if (g_soundInterface)
        g_soundInterface->SetLevelNearScale(v);
    return 0;
}

int32_t SoundInterface::LevelFarScale(QoFPar* r) {
    const float v = QoFParGetFloat(r);
    if (g_soundInterface)
        g_soundInterface->SetLevelFarScale(v);
    return 0;
}

namespace {

void AudioConfigLevelOverride(QoFPar* r) { SoundInterface::LevelSampleOverride(r); }
void AudioConfigLevelFallOff(QoFPar* r) { SoundInterface::LevelFallOff(r); }
void AudioConfigLevelVolume(QoFPar* r) { SoundInterface::LevelVolumeScale(r); }
void AudioConfigLevelNear(QoFPar* r) { SoundInterface::LevelNearScale(r); }
void AudioConfigLevelFar(QoFPar* r) { SoundInterface::LevelFarScale(r); }

}  // namespace

constinit const QoFParCommand SoundLevelKeywords[] = {
    {"SampleOverride", AudioConfigLevelOverride},   {"Sound_FallOff", AudioConfigLevelFallOff},
    {"Sound_Volume_Scale", AudioConfigLevelVolume}, {"Sound_Near_Scale", AudioConfigLevelNear},
    {"Sound_Far_Scale", AudioConfigLevelFar},       {nullptr, nullptr},
};

// ---------------------------------------------------------------------------
// The audio log

bool SoundAudioLogFilter(const char* name) {
    if (!g_soundAudioLog.filter[0])
        return true;
    return name && QoStrIStr(name, g_soundAudioLog.filter) != nullptr;
}

namespace {

void AudioConfigLogV(const char* format, va_list args) {
    constexpr char kPrefix[] = "AudioDebug  : ";
    // The prefix is copied without its terminator, as the message follows directly. vsnprintf cuts
    // the message to 255 characters and ends it.
    char line[sizeof kPrefix - 1 + 256];
    std::memcpy(line, kPrefix, sizeof kPrefix - 1);
    std::vsnprintf(line + sizeof kPrefix - 1, 256, format, args);
    ++g_audioConfigLogCount;
    std::snprintf(g_audioConfigLogLast, sizeof g_audioConfigLogLast, "%s", line);
}

}  // namespace

void SoundAudioLogLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AudioConfigLogV(format, args);
    va_end(args);
}

void SoundAudioLogIfFalse(bool condition, const char* format, ...) {
    if (condition)
        return;
    va_list args;
    va_start(args, format);
    AudioConfigLogV(format, args);
    va_end(args);
}

int32_t SoundAudioLogCount() { return g_audioConfigLogCount; }
// Points at the shared buffer, so the text changes with the next logged line; copy it to keep it.
const char* SoundAudioLogLast() { return g_audioConfigLogLast; }

void SoundInterfaceResetForTests() {
    g_soundAudioLog = {};
    g_audioConfigLogCount = 0;
    g_audioConfigLogLast[0] = 0;
    g_audioConfigBasePath = nullptr;
    g_audioConfigPath = nullptr;
    g_audioConfigGroups = nullptr;
    // Null brings back SoundObjectCreateThroughHelper as the factory. The seed set below is the
    // constructor's, so random picks start over in the same order.
    SoundObjectSetFactory(nullptr);
    SoundInterface::CreateSampleHeap(nullptr, 0, 0);
    QoSoundLoaderSetAllocator(nullptr, nullptr);
    SoundSequenceSeedRandom(kSoundSequenceSeed);
    QoMusicPlayerResetForTests();
    g_soundNullHandle = SoundHandle{};
}
