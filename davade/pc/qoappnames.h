// The engine's naming values: the window title and the folder names of the
// per-user folder, the saved-game identifier, the user callback and an engine
// word. The hardware start-up sets them from its options; the per-user folder
// helpers read them.
#pragma once

#include <cstdint>

extern const char* QoWindowTitle;  // "TitleNotSet" at first
extern const char* QoMakerFolder;  // "Orbisk" at first
extern const char* QoGameFolder;   // "GameTitle" at first
// 1: below the user's documents folder; 0: below the application-data folder.
extern int32_t QoFolderBase;
extern int32_t QoFolderNamesSet;
// Copied into each saved game's header.
extern uint32_t QoSavedGameId[4];
// Called, without arguments, by the engine's call-user-callback operation.
extern void (*QoUserCallback)();
// Set from the start-up options; nothing here reads it.
extern intptr_t QoEngineWord;

void QoAppNamesResetForTests();
