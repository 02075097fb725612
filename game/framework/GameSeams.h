// The seams of the game's later subsystems: one header per subsystem, in its
// owner's folder, declares what the game's top level calls of it before it
// is built, with bodies that are safe to call (null worlds, no records) and
// note their calls in the seam log (davade/qocore/qoseams.h). Later work
// fills the bodies; the callers stay as they are.
//
//   davade/pc/qogamepads.h            the game's pad tables
//   game/levels/LevelSeams.h          world-info set-up, game camera tables,
//                                     a world's counters, resources, anim sets,
//                                     level-change requests, the level list
//   game/characters/CharacterSeams.h  the player-character slots
//   game/gizmos/GizmoFlowSeams.h      carried items, kind hooks, the hack section
//   game/gizmos/GizmoKindsSeams.h     a world's complex-gizmo flow clock
//   game/ai/AIScriptSeams.h           the game's AI registration
//   dovidaz/ai/AIPlugs.h              the AI library's hooks and settings
//   dovidaz/Effects/EffectHooks.h     effect hooks, particles, spline object
//   dovidaz/GUI/ApiMenu.h             menu registration, the current page
//   game/hud/HudSeams.h               GamePanel, pause, player join, transitions
//   game/frontend/FrontEndSeams.h     language set-up, the game's menu pages
//   game/bosses/BossSeams.h           BigBossManager
//   game/cutscenes/CutsceneSeams.h    BookEndManager, the cutscene flag
//   game/progress/ProgressSeams.h     a world's specials list
//   game/builder/BuilderSeams.h       the builder's level test and test record,
//                                     its editor steps and view
//   game/flow/GameFlowSeams.h         the game flow's own later operations
//                                     (area load, boot screens, flow helpers,
//                                     views and cameras, level start, hazards)
//   dovidaz/Effects/EffectSeams.h     particles, lights and effects per level
//   dovidaz/Sound/SoundSeams.h        rumble source, sound players, music group
//   dovidaz/Serialise/LevelStateKeeper.h  the level-state keeper
#pragma once

// Every seam's state back to its start value and the seam log emptied (the
// game's own flags, the start-up's published values and the framework
// object's switches included). Objects the start-up made are forgotten, not
// freed: they live in the framework pool of the test that made them.
void GameSeams_ResetForTests();
