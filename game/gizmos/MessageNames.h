// How an AI script's message word names a level message: the word is the
// message's name and the message is the shared one (owner key 0). The
// script's "Message" condition resolves the word once when scripts are
// linked (with the level) and, when that found nothing, again when it is
// tested (with the script instance and the creature).
#pragma once

#include <cstdint>

class ZUBOMessageSys;
struct ZUBOMessage;
struct AICreature;
struct AIScriptInst;
struct WorldInfo;

// The message name the text gives, with its owner key in *id (when id is
// given); null for no system, a null or empty text. The level, or the
// instance and creature, are what the text is read against; a plain name
// does not depend on them.
const char* ZUBOMessage_ResolveName(ZUBOMessageSys* sys, const char* text, uintptr_t* id,
                                    const WorldInfo* level, AIScriptInst* instance,
                                    AICreature* creature);
// The level message the text names (resolved as above), found or added;
// null when the text names none or the system is full.
ZUBOMessage* ZUBOMessage_FindOrAddNamed(ZUBOMessageSys* sys, const char* text,
                                        const WorldInfo* level, AIScriptInst* instance,
                                        AICreature* creature);
