// The AI script interpreter: a creature's script instance steps through its
// state's actions, references and transitions. Everything it works on lives
// in the compile arena or in the instance: nothing is allocated here.
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"

#include <cstdio>
#include <cstring>

namespace {

// 255 rather than 0 stands for no pending jump, because 0 is a valid target: the state's first
// action. ScriptVerbs.cpp writes and tests the same value as a plain 255, so the two must change
// together.
constexpr uint8_t kScriptRunnerNoGoto = 255;
// A creature with this placementIndex has no placement record to read parameters from.
constexpr uint8_t kScriptRunnerNoPlacement = 255;

// The actions that end a skip over the actions of a failed If test.
bool ScriptRunnerEndsSkip(const AIScriptAction* action) {
    // An action that ends the skip is itself run next, so it can update ifState. Names are
    // compared ignoring case, and an action without a definition or name is skipped like the
    // others.
    static const char* const kNames[] = {"Else", "ElseIf", "OrIf", "AndIf", "EndIf"};
    const AIScriptActionDef* def = action->def;
    if (!def || !def->name)
        return false;
    for (const char* name : kNames)
        if (QoStrICmp(def->name, name) == 0)
            return true;
    return false;
}

// The script's "Base" state: the one linking found, else by name.
AIScriptState* ScriptRunnerBase(AIScript* script) {
    if (!script)
        return nullptr;
    return script->base ? script->base : AIScript_FindState("Base", script);
}

// The action scratch of the instance and what the creature keeps for the
// action, cleared before an action's first call.
void ScriptRunnerClearScratch(AIScriptInst* instance) {
    // Actions rely on these zeros. ScriptVerbsRandomTime, for one, picks a duration only while
    // actionTimer is exactly 0, so time left over from the previous action would suppress it.
    instance->scratchCounters[0] = 0;
    instance->scratchCounters[1] = 0;
    instance->scratchIndex = 0;
    instance->scratchLocator = nullptr;
    instance->actionTimer = 0.0f;
    instance->faceOffset = 0.0f;
    std::memset(instance->work, 0, sizeof(instance->work));
    instance->scratchFloat = 0.0f;
    instance->scratchWord = 0;
}

// Priority 0 also reopens the slot: AIScriptInst_SetInterrupt refuses anything below the stored
// priority.
void ScriptRunnerClearInterrupt(AIScriptInst* instance) {
    instance->interruptPriority = 0;
    instance->interruptId = 0;
    instance->interruptTime = 0.0f;
    instance->interruptState = nullptr;
}

// Runs the current state's actions until one is still running (returns 0),
// the list is done or the update's share of actions is used up.
void ScriptRunnerActions(AISys* sys, AICreature* creature, AIScriptInst* instance, float dt) {
    // State and action are read again on each pass because an action may change them. When the
    // limit stops the loop, instance->action stays where it is and the next update carries on from
    // there.
    for (int32_t n = 0; n < kAIScriptActionsPerUpdate && instance->state && instance->action; ++n) {
        AIScriptAction* action = instance->action;
        if (action->def && action->def->fn) {
            const int32_t firstCall = (instance->flags & kAIScriptInstFirstCall) ? 1 : 0;
            if (firstCall) {
                ScriptRunnerClearScratch(instance);
                if (creature) {
                    // The previous action's goal, path node and facing are dropped here, so an
                    // action that needs them must set them itself, as FacePlayer does on its
                    // calls.
                    creature->goalRange = 0.0f;
                    creature->aiState = 0;
                    creature->currentNode = nullptr;
                    creature->faceTarget = nullptr;
                    // The optional host hook runs after the clearing and before the action, so
                    // what it writes into the scratch is there for the action's first call.
                    if (AIHost_ActionStart)
                        AIHost_ActionStart(sys, creature, instance);
                }
                // This is cleared before the call, not after it: an action that enters a state
                // gets the flag set again for the new action, and clearing it afterwards would
                // lose that first call.
                instance->flags &= uint16_t(~kAIScriptInstFirstCall);
            }
            // A result of 0 keeps the action current for the next update. SetState also returns 0,
            // which keeps the rest of the list from running before its nextState is taken up.
            if (!action->def->fn(sys, instance, creature, action->words, action->count, firstCall,
                                 dt))
                return;
        } else {
            // Nothing to call: dropping the flag lets the test below step past this action in the
            // same update.
            instance->flags &= uint16_t(~kAIScriptInstFirstCall);
        }
        // A set flag: the action moved the instance on to a new action.
        if (!(instance->flags & kAIScriptInstFirstCall))
            AIScriptInst_NextAction(instance);
    }
}

}  // namespace

// Puts the instance on a script and enters a state of it. A script passed in wins over scriptName;
// the state is the one passed in, else stateName, else "Base". If no script is found the instance
// keeps its old one and the result is 0, but the interrupt and return state are still cleared.
int32_t AIScriptInst_Start(AISys* sys, AICreature*, AIScriptInst* instance,
                           const AICREATURE* placement, const char* scriptName,
                           const char* stateName, bool fallBack, AIScript* script,
                           AIScriptState* state) {
    if (!instance)
        return 0;
    instance->ifState = 0;
    instance->flags &= uint16_t(~kAIScriptInstKeepBlocked);
    instance->gotoIndex = kScriptRunnerNoGoto;
    instance->blockedMessages = 0;
    int32_t result = 0;
    if (!script)
        script = AIScript_Find(sys, scriptName, fallBack, true, true);
    if (script) {
        instance->script = script;
        instance->nextState = nullptr;
        // Set only while empty, so entering a referenced script leaves it alone and
        // AIScriptInst_ReturnToLevel can find its way back to the creature's own script.
        if (!instance->rootScript)
            instance->rootScript = script;
        for (int32_t i = 0; i < 4; ++i) {
            // Parameter i is governed by bit i + 1, that is 2, 4, 8 and 16. With placement flags
            // 0x0A, parameters 0 and 2 come from the placement, 1 and 3 from the script's
            // defaults.
            const bool fromPlacement = placement && (placement->flags & (2u << i));
            instance->params[i] =
                fromPlacement ? placement->scriptParams[i] : script->params[i].value;
        }
        if (!state && stateName)
            state = AIScript_FindState(stateName, script);
        if (!state)
            state = AIScript_FindState("Base", script);
        result = AIScriptInst_EnterState(instance, state);
    }
    // The interrupt and return states may belong to the script just left, so neither survives a
    // start.
    ScriptRunnerClearInterrupt(instance);
    instance->returnState = nullptr;
    return result;
}

// A null state is refused and changes nothing. Entering the current state again is allowed and
// restarts its actions; only the debug line is left out.
int32_t AIScriptInst_EnterState(AIScriptInst* instance, AIScriptState* state) {
    if (!instance || !state)
        return 0;
    if (state != instance->state) {
        const AIScript* script = instance->script;
        char line[96];
        std::snprintf(line, sizeof line, "AI script %s: state %s\n",
                      script && script->name ? script->name : "?", state->name ? state->name : "?");
        QoDebugPrint(line);
    }
    // The keep flag is good for one entry: it is read here and cleared just below, so whoever
    // wants the messages kept must set it before entering.
    if (!(instance->flags & kAIScriptInstKeepBlocked))
        instance->blockedMessages = 0;
    instance->ifState = 0;
    instance->flags &= uint16_t(~kAIScriptInstKeepBlocked);
    instance->state = state;
    // With no current action, no goto and ifState 0, AIScriptInst_NextAction takes the head of the
    // new state's list. A leftover value in one of them would start the state elsewhere.
    instance->action = nullptr;
    instance->gotoIndex = kScriptRunnerNoGoto;
    instance->nextState = nullptr;
    instance->transitionExprs.reevaluate = 1;
    AIScriptInst_NextAction(instance);
    return 1;
}

// Searches the script now running, which may be a referenced one; AIScriptInst_SetState searches
// the root script instead.
int32_t AIScriptInst_EnterStateByName(AIScriptInst* instance, const char* name) {
    if (!instance)
        return 0;
    AIScriptState* state = AIScript_FindState(name, instance->script);
    return state ? AIScriptInst_EnterState(instance, state) : 0;
}

int32_t AIScriptInst_SetState(AISys* sys, AICreature* creature, AIScriptInst* instance,
                              const char* name) {
    if (!instance || !name || !instance->rootScript)
        return 0;
    // Looked up before any reference is left, so an unknown name leaves the instance as it was.
    AIScriptState* state = AIScript_FindState(name, instance->rootScript);
    if (!state)
        return 0;
    // Level 0 leaves all references and restarts the root script; the state asked for is then
    // entered over the one that restart chose.
    if (instance->script != instance->rootScript)
        AIScriptInst_ReturnToLevel(sys, nullptr, creature, instance, 0.0f, 0);
    return AIScriptInst_EnterState(instance, state);
}

// Returns 1 even at the end of the list. The action is then null, and the state stays current with
// only its references, interrupt and transitions still being checked.
int32_t AIScriptInst_NextAction(AIScriptInst* instance) {
    if (!instance)
        return 0;
    AIScriptAction* action = nullptr;
    if (instance->state) {
        // A pending goto takes precedence over an If skip. Index 3 follows next three times from
        // the head, to the fourth action. The index is not reset here; the Label action does that
        // when it runs.
        if (instance->gotoIndex != kScriptRunnerNoGoto) {
            action = instance->state->actions.head;
            for (int32_t i = 0; action && i < instance->gotoIndex; ++i)
                action = action->next;
        } else {
            // A failed If leaves ifState 1, so the walk stops at Else, which sets 0 and lets its
            // branch run. After a passed If, Else sets 2 and the walk goes on to EndIf.
            action = instance->action ? instance->action->next : instance->state->actions.head;
            if (instance->ifState != 0)
                while (action && !ScriptRunnerEndsSkip(action))
                    action = action->next;
        }
    }
    instance->action = action;
    if (action)
        instance->flags |= kAIScriptInstFirstCall;
    return 1;
}

// One update goes in a fixed order: leave references that no longer hold, take up a pending state,
// run actions, try to enter a reference, count down the interrupt, then test transitions.
// AIScriptInst_ReturnToLevel passes checkReferences 0 so that unwinding does not start another
// unwinding.
int32_t AIScriptInst_Update(AISys* sys, void* body, AICreature* creature, AIScriptInst* instance,
                            float dt, int32_t checkReferences) {
    if (!instance || !instance->script)
        return 0;
    // The script was replaced while running. The reference is resolved through its address, and
    // since the old state belongs to the old script, the instance restarts in the first state
    // listed.
    if (instance->script->unloaded == 1) {
        AIScript_ResolveScriptRef(&instance->script);
        AIScriptInst_EnterState(instance, instance->script->states.head);
    }
    instance->stateTimer += dt;

    if (checkReferences) {
        // Goes from the outermost reference inwards, and the first that fails takes all deeper
        // ones with it. The loop must stop there, since the return has changed refs and refCount.
        for (int32_t i = 0; i < instance->refCount; ++i) {
            const AIScriptRef* ref = instance->refs[i];
            if (ref->conditions.head &&
                !AIScript_EvalConditions(1, sys, ref->conditions.head, creature, instance)) {
                AIScriptInst_ReturnToLevel(sys, body, creature, instance, dt, i);
                break;
            }
        }
        // A referenced script back in its Base state is finished.
        if (instance->refCount > 0 && !instance->nextState && instance->state &&
            instance->state == ScriptRunnerBase(instance->script))
            AIScriptInst_ReturnToLevel(sys, body, creature, instance, dt, instance->refCount - 1);
    }

    // A state requested by SetState in the last update is entered before the actions run, so its
    // own actions start in this update.
    if (instance->nextState)
        AIScriptInst_EnterState(instance, instance->nextState);
    else if (!instance->state)
        AIScriptInst_EnterState(instance, instance->script->states.head);

    ScriptRunnerActions(sys, creature, instance, dt);

    if (AIScriptInst_EnterReference(instance, sys, creature))
        return 1;

    // Only a positive time counts down. With 0.05 left and a dt of 0.1 the interrupt fires now,
    // ahead of the transitions, and its priority drops to 0 so that a later one is accepted.
    if (instance->interruptTime > 0.0f) {
        instance->interruptTime -= dt;
        if (instance->interruptTime <= 0.0f && instance->interruptState) {
            AIScriptInst_EnterState(instance, instance->interruptState);
            instance->interruptPriority = 0;
            instance->interruptState = nullptr;
            return 1;
        }
    }

    if (!instance->state)
        return 0;
    AIScriptCondition* line =
        AIScript_EvalConditions(0, sys, instance->state->conditions.head, creature, instance);
    if (!line)
        return 0;
    // Must come before the state is entered, because AIScriptInst_EnterState reads this flag to
    // decide whether blockedMessages survives.
    if (line->flags & kAIScriptCondKeepBlocked)
        instance->flags |= kAIScriptInstKeepBlocked;
    else
        instance->flags &= uint16_t(~kAIScriptInstKeepBlocked);
    if (line->flags & kAIScriptCondReturn) {
        AIScriptState* back = instance->returnState;
        if (!back)
            return 0;
        AIScriptInst_EnterState(instance, back);
        instance->returnState = nullptr;
        return 1;
    }
    // A line without a target leaves the state as it is and gives 0.
    return AIScriptInst_EnterState(instance, line->target);
}

// Tries the script's own references before those of the current state, and enters the first that
// qualifies. The depth test at the top also keeps the later write to refs in bounds.
int32_t AIScriptInst_EnterReference(AIScriptInst* instance, AISys* sys, AICreature* creature) {
    if (!sys || !instance || !instance->script || instance->refCount >= kAIScriptRefDepth)
        return 0;
    AIScriptRef* lists[2] = {instance->script->refs.head,
                             instance->state ? instance->state->refs.head : nullptr};
    for (AIScriptRef* first : lists) {
        for (AIScriptRef* ref = first; ref; ref = ref->next) {
            // All references share this one block, so each asks for a fresh evaluation instead of
            // reading what an earlier one left.
            instance->referenceExprs.reevaluate = 1;
            instance->referenceExprs.finish = 1;
            if (ref->conditions.head &&
                !AIScript_EvalConditions(1, sys, ref->conditions.head, creature, instance))
                continue;
            if (!ref->script)
                continue;
            AIScriptState* base = ScriptRunnerBase(ref->script);
            if (!base)
                continue;
            // Base's lines use the transition block, computed afresh at each
            // check; the current state's slots and its pending refresh are
            // kept around it, so that its own lines still read their values
            // (computed once after the state was entered).
            const AIScriptExprBlock own = instance->transitionExprs;
            instance->transitionExprs.reevaluate = 1;
            instance->transitionExprs.finish = 1;
            AIScriptCondition* line =
                AIScript_EvalConditions(0, sys, base->conditions.head, creature, instance);
            instance->transitionExprs = own;
            // Only a line leading out of Base enters the reference; one with
            // no target state starts the script in Base.
            if (!line || line->target == base)
                continue;
            // Pushed before the start, so the next update already checks its conditions. No
            // placement is passed: the referenced script runs on its own default parameters.
            instance->refs[instance->refCount++] = ref;
            AIScriptInst_Start(sys, creature, instance, nullptr, nullptr, nullptr, false,
                               ref->script, line->target);
            return 1;
        }
    }
    return 0;
}

// Leaves the reference at index level and all deeper ones, then restarts the script beneath. With
// three references and level 1, those at 2 and 1 are left and the script of reference 0 resumes. A
// negative level counts as 0; a level not in use does nothing.
int32_t AIScriptInst_ReturnToLevel(AISys* sys, void* body, AICreature* creature,
                                   AIScriptInst* instance, float dt, int32_t level) {
    if (!instance)
        return 0;
    if (level < 0)
        level = 0;
    if (level >= instance->refCount)
        return 0;
    // Where the restart goes, read before any ReferenceReturn state runs.
    AIScript* script = level > 0 ? instance->refs[level - 1]->script : instance->rootScript;
    // When this is null, AIScriptInst_Start falls back to "Base".
    AIScriptState* state = instance->refs[level]->returnState;
    const AICREATURE* placement = nullptr;
    // Placement parameters apply to the root script alone, so they are fetched only when returning
    // all the way.
    if (level == 0 && sys && creature && creature->placementIndex != kScriptRunnerNoPlacement)
        placement = AISys_GetCreatureByIndex(sys, creature->placementIndex);

    // Innermost first, so each script's ReferenceReturn state runs before that of the script which
    // referenced it.
    for (int32_t k = instance->refCount - 1; k >= level; --k) {
        const AIScriptRef* ref = instance->refs[k];
        // The level is left before its ReferenceReturn state runs, so that
        // what that state does cannot return through it again.
        instance->refCount = uint8_t(k);
        if (AIScriptState* back = AIScript_FindState("ReferenceReturn", ref->script)) {
            AIScriptInst_EnterState(instance, back);
            AIScriptInst_Update(sys, body, creature, instance, dt, 0);
        }
    }
    // The update above may itself have entered a reference and raised the count again; this drops
    // it before the restart.
    instance->refCount = uint8_t(level);
    return AIScriptInst_Start(sys, creature, instance, placement, nullptr, nullptr, false, script,
                              state);
}

// An equal priority replaces the pending interrupt, a lower one is refused: against a pending 5, 4
// fails and 5 succeeds. An unknown state name leaves the pending one untouched.
int32_t AIScriptInst_SetInterrupt(AIScriptInst* instance, int32_t priority, int32_t id,
                                  const char* stateName, float time) {
    // The priority and id are bytes of the instance.
    priority = priority < 0 ? 0 : priority > 255 ? 255 : priority;
    // Without the limits, 300 would be stored as 44.
    id = id < 0 ? 0 : id > 255 ? 255 : id;
    if (!instance || priority < instance->interruptPriority)
        return 0;
    AIScriptState* state = AIScript_FindState(stateName, instance->script);
    if (!state)
        return 0;
    instance->interruptPriority = uint8_t(priority);
    instance->interruptTime = time;
    instance->interruptState = state;
    instance->interruptId = uint8_t(id);
    return 1;
}

// Clears the interrupt only if it leads to the named state, so a script cannot drop one set for
// another state. The comparison is case-sensitive.
void AIScriptInst_ClearInterrupt(AIScriptInst* instance, const char* stateName) {
    if (!instance || !instance->interruptState || !stateName || !instance->interruptState->name)
        return;
    if (std::strcmp(instance->interruptState->name, stateName) == 0)
        ScriptRunnerClearInterrupt(instance);
}

// Only marks both blocks; the values themselves are computed at a later check.
void AIScriptInst_RefreshExpressions(AIScriptInst* instance) {
    if (!instance)
        return;
    instance->transitionExprs.reevaluate = 1;
    instance->referenceExprs.reevaluate = 1;
}
