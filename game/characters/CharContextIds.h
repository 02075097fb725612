// The context ids the game's code names contexts by: one variable per
// context it refers to, -1 (the context does not exist) until the game's
// start-up sets each to its row of the character-state table. Code compares
// a character's ctx.contextId with these variables, never with names, and
// checks that a variable is not -1 before comparing.
#pragma once

#include <cstdint>

constexpr int32_t kCharContextIdVariables = 144;

extern int32_t CharContextId_Jump;
extern int32_t CharContextId_LandJump;
extern int32_t CharContextId_LandJump2;
extern int32_t CharContextId_LandFlip;
extern int32_t CharContextId_LandComboJump;
extern int32_t CharContextId_Combo;
extern int32_t CharContextId_WeaponIn;
extern int32_t CharContextId_WeaponOut;
extern int32_t CharContextId_Magic;
extern int32_t CharContextId_ComboRotate;
extern int32_t CharContextId_Shoot;
extern int32_t CharContextId_Block;
extern int32_t CharContextId_LandLunge;
extern int32_t CharContextId_LandSlam;
extern int32_t CharContextId_Teleport;
extern int32_t CharContextId_Swipe;
extern int32_t CharContextId_Tube;
extern int32_t CharContextId_MagicThrow;
extern int32_t CharContextId_HoverUp;
extern int32_t CharContextId_Rocket;
extern int32_t CharContextId_TakeHit;
extern int32_t CharContextId_Zap;
extern int32_t CharContextId_Deactivated;
extern int32_t CharContextId_Hold;
extern int32_t CharContextId_LandSpecial;
extern int32_t CharContextId_Communicate;
extern int32_t CharContextId_MagicPush;
extern int32_t CharContextId_MagicPushed;
extern int32_t CharContextId_MagicDeflect;
extern int32_t CharContextId_Frozen;
extern int32_t CharContextId_BigJump;
extern int32_t CharContextId_BackFlip;
extern int32_t CharContextId_Recoil;
extern int32_t CharContextId_ForcedBack;
extern int32_t CharContextId_DropIn;
extern int32_t CharContextId_DropOut;
extern int32_t CharContextId_Dodge;
extern int32_t CharContextId_Punch;
extern int32_t CharContextId_Push;
extern int32_t CharContextId_PushSpinner;
extern int32_t CharContextId_LandCombatRoll;
extern int32_t CharContextId_Turn;
extern int32_t CharContextId_Doomed;
extern int32_t CharContextId_Launch;
extern int32_t CharContextId_BuildIt;
extern int32_t CharContextId_ThrowDetonator;
extern int32_t CharContextId_Grabbed;
extern int32_t CharContextId_SpecialMoveVictim;
extern int32_t CharContextId_Roll;
extern int32_t CharContextId_Slide;
extern int32_t CharContextId_Dragged;
extern int32_t CharContextId_ZipDown;
extern int32_t CharContextId_Loop;
extern int32_t CharContextId_Poo;
extern int32_t CharContextId_Grab;
extern int32_t CharContextId_Eaten;
extern int32_t CharContextId_BarrelRoll;
extern int32_t CharContextId_BeenTakenOver;
extern int32_t CharContextId_GetIn;
extern int32_t CharContextId_Flatten;
extern int32_t CharContextId_Buck;
extern int32_t CharContextId_Eat;
extern int32_t CharContextId_Disorientate;
extern int32_t CharContextId_Activate;
extern int32_t CharContextId_ZappedByFloor;
extern int32_t CharContextId_Climb;
extern int32_t CharContextId_WallShuffle;
extern int32_t CharContextId_Grapple;
extern int32_t CharContextId_ZipUp;
extern int32_t CharContextId_PlaceDetonator;
extern int32_t CharContextId_PickUpDetonator;
extern int32_t CharContextId_Float;
extern int32_t CharContextId_Signal;
extern int32_t CharContextId_Boomerang;
extern int32_t CharContextId_Hang;
extern int32_t CharContextId_Glide;
extern int32_t CharContextId_Techno;
extern int32_t CharContextId_MixerTarget;
extern int32_t CharContextId_MixerDeposit;
extern int32_t CharContextId_Sonar;
extern int32_t CharContextId_LedgeTerrain;
extern int32_t CharContextId_WallJumpWait;
extern int32_t CharContextId_SuperCarry;
extern int32_t CharContextId_PushObstacle;
extern int32_t CharContextId_Stunned;
extern int32_t CharContextId_Ledge;
extern int32_t CharContextId_Security;
extern int32_t CharContextId_Ballooning;
extern int32_t CharContextId_DieAir;
extern int32_t CharContextId_DieGround;
extern int32_t CharContextId_PickingUpHat;
extern int32_t CharContextId_Whip;
extern int32_t CharContextId_NetWait;
extern int32_t CharContextId_DigIt;
extern int32_t CharContextId_Phobia;
extern int32_t CharContextId_GizPuzzle;
extern int32_t CharContextId_MindControl;
extern int32_t CharContextId_GrappleBoomerang;
extern int32_t CharContextId_GrappleCatch;
extern int32_t CharContextId_InBarrel;
extern int32_t CharContextId_wheelie;
extern int32_t CharContextId_RideObject;
extern int32_t CharContextId_AIScriptAnimation;
extern int32_t CharContextId_SpecialMoveAttacker;
extern int32_t CharContextId_Explode;
extern int32_t CharContextId_MindControl_Enter;
extern int32_t CharContextId_Cower;
extern int32_t CharContextId_ElectricZap;
extern int32_t CharContextId_SideViewTurn;
extern int32_t CharContextId_MixerMix;
extern int32_t CharContextId_HatMachine;
extern int32_t CharContextId_Ladder;
extern int32_t CharContextId_SpellIt;
extern int32_t CharContextId_Builder;
extern int32_t CharContextId_Builder_Edit_Targeting;
extern int32_t CharContextId_Builder_Edit_Editing;
extern int32_t CharContextId_Builder_Wall_Target;
extern int32_t CharContextId_Builder_Place;
extern int32_t CharContextId_MixerDrink;
extern int32_t CharContextId_PullChain;
extern int32_t CharContextId_ShootTargetting;
extern int32_t CharContextId_LightBeam;
extern int32_t CharContextId_GizSwitch;
extern int32_t CharContextId_GizItem;
extern int32_t CharContextId_StackEm;
extern int32_t CharContextId_SpellCast;
extern int32_t CharContextId_InPot;
extern int32_t CharContextId_Whip_Target;
extern int32_t CharContextId_Cloaking;
extern int32_t CharContextId_BuilderPushWall;
extern int32_t CharContextId_Celebration;
extern int32_t CharContextId_Parachuting;
extern int32_t CharContextId_FlyToAIPos;
extern int32_t CharContextId_Throw_Targeting;
extern int32_t CharContextId_ForcedBackPhysicsGrab;
extern int32_t CharContextId_Whip_Spin;
extern int32_t CharContextId_Puppet;
extern int32_t CharContextId_AlterEgo;
extern int32_t CharContextId_Greet;
extern int32_t CharContextId_Shrug;
extern int32_t CharContextId_Purchase;  // waiting on a purchase offer (the buying state)
extern int32_t CharContextId_SpecialMoveTargeting;
extern int32_t CharContextId_DieTargeted;
extern int32_t CharContextId_Transform;

// Whether a context id (a character's ctx.contextId, or one saved from it)
// is the context of a variable; never when the variable is -1.
inline bool Char_InContext(int32_t contextId, int32_t variable) {
    return variable != -1 && contextId == variable;
}

// Sets every variable to the id of the row of its name (as the start-up
// does); the number of variables set.
int32_t CharContextIds_SetAll();
// Puts every variable back to -1.
void CharContextIdsResetForTests();

// The variables with their row names, for the start-up and for tests.
struct CharContextIdVariable {
    const char* name;
    int32_t* id;
};
extern const CharContextIdVariable CharContextIdVariables[kCharContextIdVariables];
