// The framework's rows of the menu page table: the save, load and delete
// pages (1000-1024) and the option pages (1026-1031), and the callbacks of
// the storage check page that the boot opens.
#pragma once

#include <cstdint>

struct ApiMenuPageState;

constexpr int32_t kApiMenuStorageCheckPage = 1020;
// Framework event the storage check sends when it closes.
constexpr int32_t kApiMenuStorageCheckedEvent = 0x4006;

// Storage check (1020): closes on its first update; its exit broadcasts
// framework event 0x4006.
void StorageCheck_Enter(ApiMenuPageState* state);
void StorageCheck_Update(ApiMenuPageState* state);
void StorageCheck_Exit(ApiMenuPageState* state);

// A page callback that does nothing (the empty pages and callbacks).
void ApiMenu_EmptyCallback(ApiMenuPageState* state);
