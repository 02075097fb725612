// The front end's GUI callbacks: the names "gui\\frontend.gix" binds its
// menus and clips to, registered in their order. The first pages' and the
// options menu's live in FrontEndMenus.cpp. The menus behind most of the
// others are not built yet: their callbacks stand in by name, an event
// callback letting the GUI go on with its own handling (1) and a count
// callback giving no entries (0). OnGUIShowPrompts and OnGUIHidePrompts are
// registered twice, each time with the same function.
#include "game/frontend/GWizMenu.h"

#include "game/frontend/FrontEndMenus.h"

#include "dovidaz/GUI/GUICallbacks.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIEvents.h"
#include "dovidaz/GUI/GameGUIThing.h"

// The background page's frame event places the logo and runs the pending
// camera move.
int OnGUIEventBackgroundPage(GUIObject*, int32_t eventId, EventData*) {
    // The logo is placed again on each time event, not once when the page opens. Other event ids
    // fall straight through to the return, and neither the object nor the event data is looked at.
    if (eventId == kGUIEventTime)
        theGWizMenu.PlaceLogo();
    // The answer is 1 for the time event too, so placing the logo does not keep the GUI from its
    // own handling of that event.
    return 1;
}
int OnGUISetFreeplay(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUISetMyAdventures(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventBox8(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventLevelSelect(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventZuboSetLevels(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventContinueStory(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventCollChars(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventCollVehic(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIGotoLevMenu(GUIObject*, int32_t, EventData*) { return 1; }
// 0 is an entry count here, not a refusal. Count callbacks and event callbacks share one
// signature, so the compiler cannot tell them apart: a 1 returned here by mistake would build
// without complaint and announce one entry that nothing fills.
int OnGUIEventMassiveVehGridCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventMassiveVehGrid(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventMassiveCharGridCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventMassiveCharGrid(GUIObject*, int32_t, EventData*) { return 1; }
// The character grid has this third callback, which the vehicle grid above lacks. It is an event
// callback like OnGUIEventMassiveCharGrid and so answers 1, not 0.
int OnGUIEventMassiveCharGridFn(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventPlayLevelMenu(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventMyLevelsPlay(GUIObject*, int32_t, EventData*) { return 1; }
// The capital N belongs to the name and is repeated in the table's string. Renaming the function
// alone stops the build at the table, but changing the string still compiles and alters the name
// that is registered, so the string is the one to guard.
int ONGUIEventLvlsConfmDel(GUIObject*, int32_t, EventData*) { return 1; }
// A count callback although its name stops at "Coun", hence the 0. The name is 31 characters long
// and the table's string has the same spelling; adding the last letter there would register a
// different name.
int OnGUIEventBoxLevelMenuEntryCoun(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventBoxLevelMenu(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventMyLvlBigCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventMyLvlBig(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventMyAdvBigCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventMyAdvBig(GUIObject*, int32_t, EventData*) { return 1; }
// This count has no entry callback of a matching name beside it, unlike OnGUIEventMyLvlBigCount,
// which goes with OnGUIEventMyLvlBig. The same holds for OnGUIEventFreeplayBigCount and
// OnGUIEventSuperBonusCount. With a count of 0 there is no entry to fill in.
int OnGUIEventMyLvlBigSupCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventFreeplayBigCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventFreeplay(GUIObject*, int32_t, EventData*) { return 1; }
// Another count whose name ends in "Coun" at 31 characters; it answers 0 like the ones spelled in
// full.
int OnGUIEventMyLevelsMenuEntryCoun(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventMyLevelsMenu(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventMylvlsBackgroundCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventMylvlsBackground(GUIObject*, int32_t, EventData*) { return 1; }
// Not a duplicate of OnGUIEventMylvlsBackground above: the two names differ in spelling, and each
// has its own row in the table. Merging them would leave one of the names unregistered.
int OnGUIEventMyLevelsBackground(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventSuperBonusCount(GUIObject*, int32_t, EventData*) { return 0; }
// Written with a capital P, while OnGUIEventFreeplay and OnGUIEventFreeplayBigCount have a small
// one. The three are separate rows, so the difference has to survive in both the function and the
// string.
int OnGUIEventFreePlayCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventCharMenuCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventCharMenu(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventVehicleMenuCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventVehicleMenu(GUIObject*, int32_t, EventData*) { return 1; }
// The pair here is told apart by Count and Entry, where most menus add Count to the name of the
// entry callback. The values follow the same rule: 0 for the count, 1 for the entry.
int OnGUIEventContinueStoryCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventContinueStoryEntry(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventRedBoxMenuCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventRedBoxMenu(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventSuperKitCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventSuperKit(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventCompletionText(GUIObject*, int32_t, EventData*) { return 1; }
// The three slot callbacks carry no OnGUI prefix, and the entry callback stands before the count.
// Go by the name when filling them in, not by the position, since the middle one is the count and
// gives 0.
int AdvSlotSelectMenuEntry(GUIObject*, int32_t, EventData*) { return 1; }
int AdvSlotSelectMenuCount(GUIObject*, int32_t, EventData*) { return 0; }
int AdvSlotSelectMenuFn(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventAdvDelConfirm(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventAdvSlotMenu(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventAdvBackConfirm(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventMyAdventuresMain(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventAdventuresSelLev(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventQuestItmMenu(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventCharCreateCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventCharCreate(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventCharCreateFn(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventCharCreateRender(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventAdventureGoMore(GUIObject*, int32_t, EventData*) { return 1; }
// The name ends in Count but the answer is 1: it is treated as an event callback, not as one that
// reports a number of entries. A blanket change of the Count functions must leave this one out.
int OnGUIResetMyAdvCount(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventMyAdvSubMenu(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUISubVehicleMenu(GUIObject*, int32_t, EventData*) { return 1; }
// Separate from OnGUIEventCharMenuCount and OnGUIEventCharMenu above, which have their own rows. A
// change made to one pair does not reach the other, and the same goes for the two vehicle menu
// pairs.
int OnGUIAdventCharMenuCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIAdventCharMenu(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventCharCreateMenu(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventCharConfirmDel(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIAdventGwizCharMenu(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIAdventGwizVehicMenu(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIAdventVehicMenuCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIAdventVehicMenu(GUIObject*, int32_t, EventData*) { return 1; }
// The quest item group has a count, an entry and an Fn callback, as the character creation group
// does. OnGUIEventQuestItmMenu, spelled without the e, stands apart from them further up and has a
// row of its own.
int OnGUIEventQuestItemCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventQuestItem(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventQuestItemFn(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIAdventureMainCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIAdventureMainEntries(GUIObject*, int32_t, EventData*) { return 1; }
// Here the menu's own event callback comes first, then its count, then its entries. Only the
// middle one gives 0; this one answers 1 although its name is the stem of the other two.
int OnGUIEventBuiltMenu(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventBuiltMenuCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventBuiltMenuEntry(GUIObject*, int32_t, EventData*) { return 1; }
// Three names that differ only at the end, each with its own function and row. They behave alike
// for now, but keeping them apart lets one be filled in without changing the other two.
int OnGUIEventZuboMyLevels(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventZuboMyLevels1(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventZuboMyLevelsMain(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventFreeplayLevels(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventPlayFreeplayMenu(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventHubCompletion(GUIObject*, int32_t, EventData*) { return 1; }
// The name has "Even" without a t, in the function and in the table's string alike. Correcting the
// string would register another name, and whatever is bound to this one would no longer find it.
int OnGUIEvenHubName(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventBuilderTypes(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventBuilderBlankCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventBuilderBlank(GUIObject*, int32_t, EventData*) { return 1; }
// The templates have a count, an entry and an Fn callback, while the blank group above has just
// the first two. Both counts are 0, so neither list has an entry to show.
int OnGUIEventBuilderTemplatesCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventBuilderTemplates(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventBuilderTemplatesFn(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventThemeTypeMenuCount(GUIObject*, int32_t, EventData*) { return 0; }
int OnGUIEventThemeTypeMenu(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventAddLevel(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventPlayFreeplayPlayers(GUIObject*, int32_t, EventData*) { return 1; }
// Four separate functions, not one with a parameter: a row carries just a name and a function, so
// a shared one would not learn from its row which of the four was meant.
int OnCreatorSubOpen_Builder(GUIObject*, int32_t, EventData*) { return 1; }
int OnCreatorSubOpen_Char(GUIObject*, int32_t, EventData*) { return 1; }
int OnCreatorSubOpen_Adventure(GUIObject*, int32_t, EventData*) { return 1; }
int OnCreatorSubOpen_Freeplay(GUIObject*, int32_t, EventData*) { return 1; }
// This callback and OnBeginUndiveCreatorBox are registered one after the other under their own
// names. Neither records anything, so nothing here relies on one having run before the other.
int OnUndiveCreatorBox(GUIObject*, int32_t, EventData*) { return 1; }
int OnBeginUndiveCreatorBox(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventOpenCrateScreen(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventMyLvlJump(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventArrowsFn(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventTextEntry(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventAdvDoneMenu(GUIObject*, int32_t, EventData*) { return 1; }

// Each row pairs the registered name with the function to call, and the compiler checks just the
// function: a wrong string goes unnoticed. Functions not defined above, such as
// OnGUIEventStartScreen, are declared in the included headers. The second OnGUIShowPrompts and
// OnGUIHidePrompts rows are deliberate, so the table must not be reduced to distinct names. A new
// callback needs its row here, or it is never registered.
const FrontEndCallbackRow FrontEnd_CallbackRows[] = {
    {"OnGUISetFreeplay", OnGUISetFreeplay},
    {"OnGUISetMyAdventures", OnGUISetMyAdventures},
    {"OnGUIEventBox8", OnGUIEventBox8},
    {"OnGUIEventStartScreen", OnGUIEventStartScreen},
    {"OnGUIEventMainMenu", OnGUIEventMainMenu},
    {"OnGUIEventLevelSelect", OnGUIEventLevelSelect},
    {"OnGUIEventNetworkMenu", OnGUIEventNetworkMenu},
    {"OnGUIEventOnlineLevelEntryCount", OnGUIEventOnlineLevelEntryCount},
    {"OnGUIEventSetOnlineLevels", OnGUIEventSetOnlineLevels},
    {"OnGUIEventZuboSetLevels", OnGUIEventZuboSetLevels},
    {"OnGUIEventContinueStory", OnGUIEventContinueStory},
    {"OnGUIEventCollChars", OnGUIEventCollChars},
    {"OnGUIEventCollVehic", OnGUIEventCollVehic},
    {"OnGUIGotoLevMenu", OnGUIGotoLevMenu},
    {"OnGUIEventMassiveVehGridCount", OnGUIEventMassiveVehGridCount},
    {"OnGUIEventMassiveVehGrid", OnGUIEventMassiveVehGrid},
    {"OnGUIEventMassiveCharGridCount", OnGUIEventMassiveCharGridCount},
    {"OnGUIEventMassiveCharGrid", OnGUIEventMassiveCharGrid},
    {"OnGUIEventMassiveCharGridFn", OnGUIEventMassiveCharGridFn},
    {"OnGUIEventPlayLevelMenu", OnGUIEventPlayLevelMenu},
    {"OnGUIEventBackgroundPage", OnGUIEventBackgroundPage},
    {"OnGUIEventMyLevelsPlay", OnGUIEventMyLevelsPlay},
    {"ONGUIEventLvlsConfmDel", ONGUIEventLvlsConfmDel},
    {"OnGUIEventBoxLevelMenuEntryCoun", OnGUIEventBoxLevelMenuEntryCoun},
    {"OnGUIEventBoxLevelMenu", OnGUIEventBoxLevelMenu},
    {"OnGUIEventMyLvlBigCount", OnGUIEventMyLvlBigCount},
    {"OnGUIEventMyLvlBig", OnGUIEventMyLvlBig},
    {"OnGUIEventMyAdvBigCount", OnGUIEventMyAdvBigCount},
    {"OnGUIEventMyAdvBig", OnGUIEventMyAdvBig},
    {"OnGUIEventMyLvlBigSupCount", OnGUIEventMyLvlBigSupCount},
    {"OnGUIEventFreeplayBigCount", OnGUIEventFreeplayBigCount},
    {"OnGUIEventFreeplay", OnGUIEventFreeplay},
    {"OnGUIEventMyLevelsMenuEntryCoun", OnGUIEventMyLevelsMenuEntryCoun},
    {"OnGUIEventMyLevelsMenu", OnGUIEventMyLevelsMenu},
    {"OnGUIEventMylvlsBackgroundCount", OnGUIEventMylvlsBackgroundCount},
    {"OnGUIEventMylvlsBackground", OnGUIEventMylvlsBackground},
    {"OnGUIEventMyLevelsBackground", OnGUIEventMyLevelsBackground},
    {"OnGUIEventSuperBonusCount", OnGUIEventSuperBonusCount},
    {"OnGUIEventFreePlayCount", OnGUIEventFreePlayCount},
    {"OnGUIEventCharMenuCount", OnGUIEventCharMenuCount},
    {"OnGUIEventCharMenu", OnGUIEventCharMenu},
    {"OnGUIEventVehicleMenuCount", OnGUIEventVehicleMenuCount},
    {"OnGUIEventVehicleMenu", OnGUIEventVehicleMenu},
    {"OnGUIEventContinueStoryCount", OnGUIEventContinueStoryCount},
    {"OnGUIEventContinueStoryEntry", OnGUIEventContinueStoryEntry},
    {"OnGUIEventRedBoxMenuCount", OnGUIEventRedBoxMenuCount},
    {"OnGUIEventRedBoxMenu", OnGUIEventRedBoxMenu},
    {"OnGUIEventSuperKitCount", OnGUIEventSuperKitCount},
    {"OnGUIEventSuperKit", OnGUIEventSuperKit},
    {"OnGUIEventCompletionText", OnGUIEventCompletionText},
    {"OnGUIEventLeaderboard", OnGUIEventLeaderboard},
    {"OnGUIEventLeaderboardEntryCount", OnGUIEventLeaderboardEntryCount},
    {"OnGUIEventSetLeaderboardEntry", OnGUIEventSetLeaderboardEntry},
    {"OnGUIEventOptionsMenu", OnGUIEventOptionsMenu},
    {"OnGUIEventOptionsCount", OnGUIEventOptionsCount},
    {"OnGUIEventOptionsEntries", OnGUIEventOptionsEntries},
    {"AdvSlotSelectMenuEntry", AdvSlotSelectMenuEntry},
    {"AdvSlotSelectMenuCount", AdvSlotSelectMenuCount},
    {"AdvSlotSelectMenuFn", AdvSlotSelectMenuFn},
    {"OnGUIEventAdvDelConfirm", OnGUIEventAdvDelConfirm},
    {"OnGUIEventAdvSlotMenu", OnGUIEventAdvSlotMenu},
    {"OnGUIEventAdvBackConfirm", OnGUIEventAdvBackConfirm},
    {"OnGUIEventMyAdventuresMain", OnGUIEventMyAdventuresMain},
    {"OnGUIEventAdventuresSelLev", OnGUIEventAdventuresSelLev},
    {"OnGUIEventQuestItmMenu", OnGUIEventQuestItmMenu},
    {"OnGUIEventCharCreateCount", OnGUIEventCharCreateCount},
    {"OnGUIEventCharCreate", OnGUIEventCharCreate},
    {"OnGUIEventCharCreateFn", OnGUIEventCharCreateFn},
    {"OnGUIEventCharCreateRender", OnGUIEventCharCreateRender},
    {"OnGUIEventAdventureGoMore", OnGUIEventAdventureGoMore},
    {"OnGUIResetMyAdvCount", OnGUIResetMyAdvCount},
    {"OnGUIShowPrompts", OnGUIShowPrompts},
    {"OnGUIHidePrompts", OnGUIHidePrompts},
    {"OnGUIEventMyAdvSubMenu", OnGUIEventMyAdvSubMenu},
    {"OnGUISubVehicleMenu", OnGUISubVehicleMenu},
    {"OnGUIAdventCharMenuCount", OnGUIAdventCharMenuCount},
    {"OnGUIAdventCharMenu", OnGUIAdventCharMenu},
    {"OnGUIEventCharCreateMenu", OnGUIEventCharCreateMenu},
    {"OnGUIEventCharConfirmDel", OnGUIEventCharConfirmDel},
    {"OnGUIAdventGwizCharMenu", OnGUIAdventGwizCharMenu},
    {"OnGUIAdventGwizVehicMenu", OnGUIAdventGwizVehicMenu},
    {"OnGUIEventRenderPegs", OnGUIEventRenderPegs},
    {"OnGUIShowPrompts", OnGUIShowPrompts},
    {"OnGUIHidePrompts", OnGUIHidePrompts},
    {"OnGUIAdventVehicMenuCount", OnGUIAdventVehicMenuCount},
    {"OnGUIAdventVehicMenu", OnGUIAdventVehicMenu},
    {"OnGUIEventQuestItemCount", OnGUIEventQuestItemCount},
    {"OnGUIEventQuestItem", OnGUIEventQuestItem},
    {"OnGUIEventQuestItemFn", OnGUIEventQuestItemFn},
    {"OnGUIAdventureMainCount", OnGUIAdventureMainCount},
    {"OnGUIAdventureMainEntries", OnGUIAdventureMainEntries},
    {"OnGUIEventBuiltMenu", OnGUIEventBuiltMenu},
    {"OnGUIEventBuiltMenuCount", OnGUIEventBuiltMenuCount},
    {"OnGUIEventBuiltMenuEntry", OnGUIEventBuiltMenuEntry},
    {"OnGUIEventZuboMyLevels", OnGUIEventZuboMyLevels},
    {"OnGUIEventZuboMyLevels1", OnGUIEventZuboMyLevels1},
    {"OnGUIEventZuboMyLevelsMain", OnGUIEventZuboMyLevelsMain},
    {"OnGUIEventFreeplayLevels", OnGUIEventFreeplayLevels},
    {"OnGUIEventPlayFreeplayMenu", OnGUIEventPlayFreeplayMenu},
    {"OnGUIEventHubCompletion", OnGUIEventHubCompletion},
    {"OnGUIEvenHubName", OnGUIEvenHubName},
    {"OnGUIEventBuilderTypes", OnGUIEventBuilderTypes},
    {"OnGUIEventBuilderBlankCount", OnGUIEventBuilderBlankCount},
    {"OnGUIEventBuilderBlank", OnGUIEventBuilderBlank},
    {"OnGUIEventBuilderTemplatesCount", OnGUIEventBuilderTemplatesCount},
    {"OnGUIEventBuilderTemplates", OnGUIEventBuilderTemplates},
    {"OnGUIEventBuilderTemplatesFn", OnGUIEventBuilderTemplatesFn},
    {"OnGUIEventThemeTypeMenuCount", OnGUIEventThemeTypeMenuCount},
    {"OnGUIEventThemeTypeMenu", OnGUIEventThemeTypeMenu},
    {"OnGUIEventAddLevel", OnGUIEventAddLevel},
    {"OnGUIEventPlayFreeplayPlayers", OnGUIEventPlayFreeplayPlayers},
    {"OnCreatorSubOpen_Builder", OnCreatorSubOpen_Builder},
    {"OnCreatorSubOpen_Char", OnCreatorSubOpen_Char},
    {"OnCreatorSubOpen_Adventure", OnCreatorSubOpen_Adventure},
    {"OnCreatorSubOpen_Freeplay", OnCreatorSubOpen_Freeplay},
    {"OnUndiveCreatorBox", OnUndiveCreatorBox},
    {"OnBeginUndiveCreatorBox", OnBeginUndiveCreatorBox},
    {"OnGUIEventExitGameConfirm", OnGUIEventExitGameConfirm},
    {"OnGUIEventOpenCrateScreen", OnGUIEventOpenCrateScreen},
    {"OnGUIEventSignInPrompt", OnGUIEventSignInPrompt},
    {"OnGUIEventMyLvlJump", OnGUIEventMyLvlJump},
    {"OnGUIEventArrowsFn", OnGUIEventArrowsFn},
    {"OnGUIEventTextEntry", OnGUIEventTextEntry},
    {"OnGUIEventAdvDoneMenu", OnGUIEventAdvDoneMenu},
};
// The size of the table divided by the size of one row, so adding or removing a row needs no
// second edit. With the 124 rows above it gives 124, the repeated prompt rows counted twice.
const int32_t FrontEnd_CallbackRowCount =
    int32_t(sizeof FrontEnd_CallbackRows / sizeof FrontEnd_CallbackRows[0]);

// The registry must exist before this is called. Without one the function returns silently and
// nothing is registered, and no later attempt is made from here. It keeps no note of having run,
// so a second call passes all the rows to the registry again.
void FrontEnd_RegisterGUICallbacks() {
    GUICallbackRegistry* registry = g_guiCallbacks;
    if (!registry)
        return;
    // Rows go in from index 0 to 123, which keeps the table's order. The names are string literals
    // and last as long as the program, so the pointers handed over stay valid after this function
    // returns.
    for (int32_t i = 0; i < FrontEnd_CallbackRowCount; ++i)
        registry->Register(FrontEnd_CallbackRows[i].name, FrontEnd_CallbackRows[i].function);
}
