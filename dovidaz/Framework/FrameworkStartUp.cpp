#include "davade/pc/qoinit.h"
#include "davade/pc/qolanguage.h"
#include "davade/pc/qopad.h"
#include "davade/qocore/qobgproc.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Sound/SoundInterface.h"

namespace {

void RunBootSequence(QoBgProcJob*) { GameFramework::BootSequence(); }

constinit QoBgProcJob g_bootJob = {RunBootSequence, nullptr, {0}};

// Option tags of the hardware start-up: the addresses of the four pad-record
// slots.
enum : intptr_t { kTagPad0 = 14, kTagPad1 = 15, kTagPad2 = 16, kTagPad3 = 17, kTagEnd = 0 };

}  // namespace

// The boot pages, the framework text and the audio configuration are not
// loaded yet: the sequence starts and finishes.
void GameFramework::BootSequence() {
    g_frameworkBootState.store(kFrameworkBootStarted);
    g_frameworkBootState.store(kFrameworkBootFinished);
}

int GameFramework::StartUp() {
    FrameworkArena arena;
    if (!FrameworkArenaTake(&arena, defaults.startUpBlockSize))
        return 0;
    frameState.cursor = arena.cursor;
    frameState.base = arena.base;
    frameState.end = arena.end;
    if (!FrameworkMemoryStartUp(&pool, &frameState.cursor, &frameState.end,
                                defaults.frameworkPoolSize, defaults.argc, defaults.argv)) {
        ReleaseStartUpMemory();
        return 0;
    }
    memoryManager = &pool;

    AddEventListener(this);

    const intptr_t options[] = {
        kTagPad0, reinterpret_cast<intptr_t>(&frameState.pads[0]),
        kTagPad1, reinterpret_cast<intptr_t>(&frameState.pads[1]),
        kTagPad2, reinterpret_cast<intptr_t>(&frameState.pads[2]),
        kTagPad3, reinterpret_cast<intptr_t>(&frameState.pads[3]),
        kTagEnd,
    };
    QoInitHardware(&frameState.cursor, &frameState.end, options);
    for (QoPad* pad : frameState.pads)
        if (pad)
            pad->active = 1;

    if (defaults.soundOn)
        CreateSoundInterface();
    // The class editor sets up the editor class registry before any class
    // registers.
    g_classEditor.Init(&frameState.cursor, frameState.end, 0);
    AddEventListener(&g_classEditor);
    if (defaults.guiOn)
        new GameGUIThing(&pool);
    new LoadSaveThing;

    metaManager.Init();
    started = 1;

    SetupLanguage();
    if (defaults.language != -1)
        QoSetLanguage(defaults.language);

    bgProcPost(&g_bootJob);
    return 1;
}
