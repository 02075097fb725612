// The hook the game runs after its progress is recorded: empty.
#pragma once

void ProgressHook_Nop();
