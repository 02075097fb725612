// Helpers of the memory manager's reports (the report operations themselves
// are MemoryManager members).
#pragma once

#include "dovidaz/Memory/MemoryManager.h"

#include <cstddef>
#include <cstdint>

constexpr float kDebugTextScaleStart = 0.86f;
constexpr int32_t kReportFileNumbers = 65536;

// Scale of the on-screen list of tracked records.
extern float g_debugTextScale;

// Builds report file name `number` of a manager: "<folder>\<name>_<prefix>_
// <context>_<number>.<csv|txt>", without the context part for context number
// 0. Name, prefix and context name come from outside (context names are area
// names from level data), so path separators, ':' and ".." in them become '_'.
// False when the name does not fit an engine path.
bool MemoryReportFileName(const MemoryManager& manager, char* out, size_t capacity, bool csv,
                          int32_t contextNumber, int32_t number);

// Puts the debug text scale back to its start value.
void MemoryReportResetForTests();
