/*
 * Keeps one global id for each named character context and fills them all by name in a single
 * pass. The table pairs a context name with the address of its variable, and both functions walk
 * it, so a variable is reached only through its row. CharContextIds_SetAll looks the names up and
 * stores what it finds; CharContextIdsResetForTests puts the variables back to the unset value.
 * The ids are copies taken at the time of the call, so the contexts must be in place before it,
 * and a later change to them is not seen until it runs again.
 */
#include "game/characters/CharContextIds.h"

#include "game/characters/CharContexts.h"

// constinit makes the compiler set the value before any code runs, so a static constructor
// elsewhere reads -1 and not an uninitialised or half-built value. It does not make the variable
// constant: CharContextIds_SetAll writes it through the table. The literal -1 and kCharContextNone
// have to agree for an id that was not looked up yet and one that was not found to read the same.
constinit int32_t CharContextId_Jump = -1;
constinit int32_t CharContextId_LandJump = -1;
// Looked up under its own full name and not derived from CharContextId_LandJump, so either of the
// two can be set while the other stays unset.
constinit int32_t CharContextId_LandJump2 = -1;
constinit int32_t CharContextId_LandFlip = -1;
constinit int32_t CharContextId_LandComboJump = -1;
constinit int32_t CharContextId_Combo = -1;
constinit int32_t CharContextId_WeaponIn = -1;
constinit int32_t CharContextId_WeaponOut = -1;
constinit int32_t CharContextId_Magic = -1;
constinit int32_t CharContextId_ComboRotate = -1;
constinit int32_t CharContextId_Shoot = -1;
constinit int32_t CharContextId_Block = -1;
constinit int32_t CharContextId_LandLunge = -1;
constinit int32_t CharContextId_LandSlam = -1;
constinit int32_t CharContextId_Teleport = -1;
constinit int32_t CharContextId_Swipe = -1;
constinit int32_t CharContextId_Tube = -1;
constinit int32_t CharContextId_MagicThrow = -1;
constinit int32_t CharContextId_HoverUp = -1;
constinit int32_t CharContextId_Rocket = -1;
constinit int32_t CharContextId_TakeHit = -1;
constinit int32_t CharContextId_Zap = -1;
constinit int32_t CharContextId_Deactivated = -1;
constinit int32_t CharContextId_Hold = -1;
constinit int32_t CharContextId_LandSpecial = -1;
constinit int32_t CharContextId_Communicate = -1;
constinit int32_t CharContextId_MagicPush = -1;
// Differs from CharContextId_MagicPush only in its ending, and the two have separate rows.
// Swapping their addresses in the table would still compile, as all the variables have the same
// type.
constinit int32_t CharContextId_MagicPushed = -1;
constinit int32_t CharContextId_MagicDeflect = -1;
constinit int32_t CharContextId_Frozen = -1;
constinit int32_t CharContextId_BigJump = -1;
constinit int32_t CharContextId_BackFlip = -1;
constinit int32_t CharContextId_Recoil = -1;
constinit int32_t CharContextId_ForcedBack = -1;
constinit int32_t CharContextId_DropIn = -1;
constinit int32_t CharContextId_DropOut = -1;
constinit int32_t CharContextId_Dodge = -1;
constinit int32_t CharContextId_Punch = -1;
constinit int32_t CharContextId_Push = -1;
constinit int32_t CharContextId_PushSpinner = -1;
constinit int32_t CharContextId_LandCombatRoll = -1;
constinit int32_t CharContextId_Turn = -1;
constinit int32_t CharContextId_Doomed = -1;
constinit int32_t CharContextId_Launch = -1;
constinit int32_t CharContextId_BuildIt = -1;
constinit int32_t CharContextId_ThrowDetonator = -1;
constinit int32_t CharContextId_Grabbed = -1;
constinit int32_t CharContextId_SpecialMoveVictim = -1;
constinit int32_t CharContextId_Roll = -1;
constinit int32_t CharContextId_Slide = -1;
constinit int32_t CharContextId_Dragged = -1;
constinit int32_t CharContextId_ZipDown = -1;
constinit int32_t CharContextId_Loop = -1;
constinit int32_t CharContextId_Poo = -1;
constinit int32_t CharContextId_Grab = -1;
constinit int32_t CharContextId_Eaten = -1;
constinit int32_t CharContextId_BarrelRoll = -1;
constinit int32_t CharContextId_BeenTakenOver = -1;
constinit int32_t CharContextId_GetIn = -1;
constinit int32_t CharContextId_Flatten = -1;
constinit int32_t CharContextId_Buck = -1;
constinit int32_t CharContextId_Eat = -1;
constinit int32_t CharContextId_Disorientate = -1;
constinit int32_t CharContextId_Activate = -1;
constinit int32_t CharContextId_ZappedByFloor = -1;
constinit int32_t CharContextId_Climb = -1;
constinit int32_t CharContextId_WallShuffle = -1;
constinit int32_t CharContextId_Grapple = -1;
constinit int32_t CharContextId_ZipUp = -1;
constinit int32_t CharContextId_PlaceDetonator = -1;
constinit int32_t CharContextId_PickUpDetonator = -1;
constinit int32_t CharContextId_Float = -1;
constinit int32_t CharContextId_Signal = -1;
constinit int32_t CharContextId_Boomerang = -1;
constinit int32_t CharContextId_Hang = -1;
constinit int32_t CharContextId_Glide = -1;
constinit int32_t CharContextId_Techno = -1;
constinit int32_t CharContextId_MixerTarget = -1;
constinit int32_t CharContextId_MixerDeposit = -1;
constinit int32_t CharContextId_Sonar = -1;
constinit int32_t CharContextId_LedgeTerrain = -1;
constinit int32_t CharContextId_WallJumpWait = -1;
constinit int32_t CharContextId_SuperCarry = -1;
constinit int32_t CharContextId_PushObstacle = -1;
constinit int32_t CharContextId_Stunned = -1;
constinit int32_t CharContextId_Ledge = -1;
constinit int32_t CharContextId_Security = -1;
constinit int32_t CharContextId_Ballooning = -1;
constinit int32_t CharContextId_DieAir = -1;
constinit int32_t CharContextId_DieGround = -1;
constinit int32_t CharContextId_PickingUpHat = -1;
constinit int32_t CharContextId_Whip = -1;
constinit int32_t CharContextId_NetWait = -1;
constinit int32_t CharContextId_DigIt = -1;
constinit int32_t CharContextId_Phobia = -1;
constinit int32_t CharContextId_GizPuzzle = -1;
constinit int32_t CharContextId_MindControl = -1;
constinit int32_t CharContextId_GrappleBoomerang = -1;
constinit int32_t CharContextId_GrappleCatch = -1;
constinit int32_t CharContextId_InBarrel = -1;
// The lower-case first letter also stands in the row's string. The lookup uses that string alone,
// so renaming the variable does not alter which context is found, whereas editing the string does.
constinit int32_t CharContextId_wheelie = -1;
constinit int32_t CharContextId_RideObject = -1;
constinit int32_t CharContextId_AIScriptAnimation = -1;
constinit int32_t CharContextId_SpecialMoveAttacker = -1;
constinit int32_t CharContextId_Explode = -1;
// The underscore is part of the name passed to the lookup. Nothing here ties this id to
// CharContextId_MindControl, and code that means both has to compare with both.
constinit int32_t CharContextId_MindControl_Enter = -1;
constinit int32_t CharContextId_Cower = -1;
constinit int32_t CharContextId_ElectricZap = -1;
constinit int32_t CharContextId_SideViewTurn = -1;
constinit int32_t CharContextId_MixerMix = -1;
constinit int32_t CharContextId_HatMachine = -1;
constinit int32_t CharContextId_Ladder = -1;
constinit int32_t CharContextId_SpellIt = -1;
// The ids that begin with this name are independent entries, not members of a group: no range or
// order of values among them may be assumed, because the values come from the lookup and not from
// the order of declaration.
constinit int32_t CharContextId_Builder = -1;
constinit int32_t CharContextId_Builder_Edit_Targeting = -1;
constinit int32_t CharContextId_Builder_Edit_Editing = -1;
constinit int32_t CharContextId_Builder_Wall_Target = -1;
constinit int32_t CharContextId_Builder_Place = -1;
constinit int32_t CharContextId_MixerDrink = -1;
constinit int32_t CharContextId_PullChain = -1;
// Spelt with a double t here and in its row, unlike the other targeting names. The string is the
// lookup key, so it can only change together with the name the context is known by.
constinit int32_t CharContextId_ShootTargetting = -1;
constinit int32_t CharContextId_LightBeam = -1;
constinit int32_t CharContextId_GizSwitch = -1;
constinit int32_t CharContextId_GizItem = -1;
constinit int32_t CharContextId_StackEm = -1;
constinit int32_t CharContextId_SpellCast = -1;
constinit int32_t CharContextId_InPot = -1;
constinit int32_t CharContextId_Whip_Target = -1;
constinit int32_t CharContextId_Cloaking = -1;
constinit int32_t CharContextId_BuilderPushWall = -1;
constinit int32_t CharContextId_Celebration = -1;
constinit int32_t CharContextId_Parachuting = -1;
constinit int32_t CharContextId_FlyToAIPos = -1;
constinit int32_t CharContextId_Throw_Targeting = -1;
constinit int32_t CharContextId_ForcedBackPhysicsGrab = -1;
constinit int32_t CharContextId_Whip_Spin = -1;
constinit int32_t CharContextId_Puppet = -1;
constinit int32_t CharContextId_AlterEgo = -1;
constinit int32_t CharContextId_Greet = -1;
constinit int32_t CharContextId_Shrug = -1;
constinit int32_t CharContextId_Purchase = -1;
constinit int32_t CharContextId_SpecialMoveTargeting = -1;
constinit int32_t CharContextId_DieTargeted = -1;
// A variable added to this list also needs a row in the table below and a matching
// kCharContextIdVariables. Without the row it compiles and simply stays at -1, as neither function
// would ever reach it.
constinit int32_t CharContextId_Transform = -1;

// The table itself is const, but its pointers lead to writable variables, which is how both
// functions change ids while walking constant rows. The size comes from kCharContextIdVariables:
// with more rows than that the file does not compile, while with fewer the remaining entries are
// filled with empty values, whose id pointer the loops would then write through. The order of the
// rows does not matter to either function, but a variable listed twice would keep the result of
// its later row and be counted for both.
const CharContextIdVariable CharContextIdVariables[kCharContextIdVariables] = {
    {"Jump", &CharContextId_Jump},
    {"LandJump", &CharContextId_LandJump},
    {"LandJump2", &CharContextId_LandJump2},
    {"LandFlip", &CharContextId_LandFlip},
    {"LandComboJump", &CharContextId_LandComboJump},
    {"Combo", &CharContextId_Combo},
    {"WeaponIn", &CharContextId_WeaponIn},
    {"WeaponOut", &CharContextId_WeaponOut},
    {"Magic", &CharContextId_Magic},
    {"ComboRotate", &CharContextId_ComboRotate},
    {"Shoot", &CharContextId_Shoot},
    {"Block", &CharContextId_Block},
    {"LandLunge", &CharContextId_LandLunge},
    {"LandSlam", &CharContextId_LandSlam},
    {"Teleport", &CharContextId_Teleport},
    {"Swipe", &CharContextId_Swipe},
    {"Tube", &CharContextId_Tube},
    {"MagicThrow", &CharContextId_MagicThrow},
    {"HoverUp", &CharContextId_HoverUp},
    {"Rocket", &CharContextId_Rocket},
    {"TakeHit", &CharContextId_TakeHit},
    {"Zap", &CharContextId_Zap},
    {"Deactivated", &CharContextId_Deactivated},
    {"Hold", &CharContextId_Hold},
    {"LandSpecial", &CharContextId_LandSpecial},
    {"Communicate", &CharContextId_Communicate},
    {"MagicPush", &CharContextId_MagicPush},
    {"MagicPushed", &CharContextId_MagicPushed},
    {"MagicDeflect", &CharContextId_MagicDeflect},
    {"Frozen", &CharContextId_Frozen},
    {"BigJump", &CharContextId_BigJump},
    {"BackFlip", &CharContextId_BackFlip},
    {"Recoil", &CharContextId_Recoil},
    {"ForcedBack", &CharContextId_ForcedBack},
    {"DropIn", &CharContextId_DropIn},
    {"DropOut", &CharContextId_DropOut},
    {"Dodge", &CharContextId_Dodge},
    {"Punch", &CharContextId_Punch},
    {"Push", &CharContextId_Push},
    {"PushSpinner", &CharContextId_PushSpinner},
    {"LandCombatRoll", &CharContextId_LandCombatRoll},
    {"Turn", &CharContextId_Turn},
    {"Doomed", &CharContextId_Doomed},
    {"Launch", &CharContextId_Launch},
    {"BuildIt", &CharContextId_BuildIt},
    {"ThrowDetonator", &CharContextId_ThrowDetonator},
    {"Grabbed", &CharContextId_Grabbed},
    {"SpecialMoveVictim", &CharContextId_SpecialMoveVictim},
    {"Roll", &CharContextId_Roll},
    {"Slide", &CharContextId_Slide},
    {"Dragged", &CharContextId_Dragged},
    {"ZipDown", &CharContextId_ZipDown},
    {"Loop", &CharContextId_Loop},
    {"Poo", &CharContextId_Poo},
    {"Grab", &CharContextId_Grab},
    {"Eaten", &CharContextId_Eaten},
    {"BarrelRoll", &CharContextId_BarrelRoll},
    {"BeenTakenOver", &CharContextId_BeenTakenOver},
    {"GetIn", &CharContextId_GetIn},
    {"Flatten", &CharContextId_Flatten},
    {"Buck", &CharContextId_Buck},
    {"Eat", &CharContextId_Eat},
    {"Disorientate", &CharContextId_Disorientate},
    {"Activate", &CharContextId_Activate},
    {"ZappedByFloor", &CharContextId_ZappedByFloor},
    {"Climb", &CharContextId_Climb},
    {"WallShuffle", &CharContextId_WallShuffle},
    {"Grapple", &CharContextId_Grapple},
    {"ZipUp", &CharContextId_ZipUp},
    {"PlaceDetonator", &CharContextId_PlaceDetonator},
    {"PickUpDetonator", &CharContextId_PickUpDetonator},
    {"Float", &CharContextId_Float},
    {"Signal", &CharContextId_Signal},
    {"Boomerang", &CharContextId_Boomerang},
    {"Hang", &CharContextId_Hang},
    {"Glide", &CharContextId_Glide},
    {"Techno", &CharContextId_Techno},
    {"MixerTarget", &CharContextId_MixerTarget},
    {"MixerDeposit", &CharContextId_MixerDeposit},
    {"Sonar", &CharContextId_Sonar},
    {"LedgeTerrain", &CharContextId_LedgeTerrain},
    {"WallJumpWait", &CharContextId_WallJumpWait},
    {"SuperCarry", &CharContextId_SuperCarry},
    {"PushObstacle", &CharContextId_PushObstacle},
    {"Stunned", &CharContextId_Stunned},
    {"Ledge", &CharContextId_Ledge},
    {"Security", &CharContextId_Security},
    {"Ballooning", &CharContextId_Ballooning},
    {"DieAir", &CharContextId_DieAir},
    {"DieGround", &CharContextId_DieGround},
    {"PickingUpHat", &CharContextId_PickingUpHat},
    {"Whip", &CharContextId_Whip},
    {"NetWait", &CharContextId_NetWait},
    {"DigIt", &CharContextId_DigIt},
    {"Phobia", &CharContextId_Phobia},
    {"GizPuzzle", &CharContextId_GizPuzzle},
    {"MindControl", &CharContextId_MindControl},
    {"GrappleBoomerang", &CharContextId_GrappleBoomerang},
    {"GrappleCatch", &CharContextId_GrappleCatch},
    {"InBarrel", &CharContextId_InBarrel},
    {"wheelie", &CharContextId_wheelie},
    {"RideObject", &CharContextId_RideObject},
    {"AIScriptAnimation", &CharContextId_AIScriptAnimation},
    {"SpecialMoveAttacker", &CharContextId_SpecialMoveAttacker},
    {"Explode", &CharContextId_Explode},
    {"MindControl_Enter", &CharContextId_MindControl_Enter},
    {"Cower", &CharContextId_Cower},
    {"ElectricZap", &CharContextId_ElectricZap},
    {"SideViewTurn", &CharContextId_SideViewTurn},
    {"MixerMix", &CharContextId_MixerMix},
    {"HatMachine", &CharContextId_HatMachine},
    {"Ladder", &CharContextId_Ladder},
    {"SpellIt", &CharContextId_SpellIt},
    {"Builder", &CharContextId_Builder},
    {"Builder_Edit_Targeting", &CharContextId_Builder_Edit_Targeting},
    {"Builder_Edit_Editing", &CharContextId_Builder_Edit_Editing},
    {"Builder_Wall_Target", &CharContextId_Builder_Wall_Target},
    {"Builder_Place", &CharContextId_Builder_Place},
    {"MixerDrink", &CharContextId_MixerDrink},
    {"PullChain", &CharContextId_PullChain},
    {"ShootTargetting", &CharContextId_ShootTargetting},
    {"LightBeam", &CharContextId_LightBeam},
    {"GizSwitch", &CharContextId_GizSwitch},
    {"GizItem", &CharContextId_GizItem},
    {"StackEm", &CharContextId_StackEm},
    {"SpellCast", &CharContextId_SpellCast},
    {"InPot", &CharContextId_InPot},
    {"Whip_Target", &CharContextId_Whip_Target},
    {"Cloaking", &CharContextId_Cloaking},
    {"BuilderPushWall", &CharContextId_BuilderPushWall},
    {"Celebration", &CharContextId_Celebration},
    {"Parachuting", &CharContextId_Parachuting},
    {"FlyToAIPos", &CharContextId_FlyToAIPos},
    {"Throw_Targeting", &CharContextId_Throw_Targeting},
    {"ForcedBackPhysicsGrab", &CharContextId_ForcedBackPhysicsGrab},
    {"Whip_Spin", &CharContextId_Whip_Spin},
    {"Puppet", &CharContextId_Puppet},
    {"AlterEgo", &CharContextId_AlterEgo},
    {"Greet", &CharContextId_Greet},
    {"Shrug", &CharContextId_Shrug},
    {"Purchase", &CharContextId_Purchase},
    {"SpecialMoveTargeting", &CharContextId_SpecialMoveTargeting},
    {"DieTargeted", &CharContextId_DieTargeted},
    {"Transform", &CharContextId_Transform},
};

// Returns how many variables got a real id, so a caller can compare the result with
// kCharContextIdVariables to learn whether names were missing; with two unknown names it is two
// less. It does not stop at a missing name and does not say which one it was. Every row is written
// on every call, so running it again is allowed and leaves no id from an earlier set of contexts
// behind.
int32_t CharContextIds_SetAll() {
    int32_t set = 0;
    for (const CharContextIdVariable& v : CharContextIdVariables) {
        // The lookup has its own value for a failure, kCharContextNotFound. It is turned into
        // kCharContextNone before storing, so that users of the variables have a single unset
        // value to compare with and never meet the lookup's one.
        const int32_t id = CharContext_FindByName(v.name);
        *v.id = id == kCharContextNotFound ? kCharContextNone : id;
        // Adds the result of the comparison, 1 or 0. It tests the stored value and not the
        // lookup's result, so a context whose id is itself kCharContextNone would not count
        // either.
        set += *v.id != kCharContextNone;
    }
    return set;
}

// Undoes CharContextIds_SetAll, so that ids found by one test do not carry over into the next. It
// touches only the variables and not the contexts they were looked up in; a following
// CharContextIds_SetAll fills them again.
void CharContextIdsResetForTests() {
    for (const CharContextIdVariable& v : CharContextIdVariables)
        *v.id = kCharContextNone;
}
