#include "game/characters/CharDefKeywords.h"

#include "game/characters/CharConfig.h"

constinit CharConfigContext CharConfig_Context = {};
constinit int32_t CharConfig_Full = 0;
constinit int32_t CharConfig_HeadlightCursor = -1;

namespace {

CharTypeData* CharDef_data() { return CharConfig_Context.data; }

void CharDef_walkSpeed(QoFPar* r) {
    if (CharTypeData* d = CharDef_data())
        d->walkSpeed = QoFParGetFloat(r);
}
void CharDef_jumpSpeed(QoFPar* r) {
    if (CharTypeData* d = CharDef_data())
        d->jumpSpeed = QoFParGetFloat(r);
}
void CharDef_airGravity(QoFPar* r) {
    if (CharTypeData* d = CharDef_data())
        d->gravity = QoFParGetFloat(r);
}
void CharDef_turnRate(QoFPar* r) {
    if (CharTypeData* d = CharDef_data()) {
        d->turnRate = QoFParGetFloat(r);
        CharConfig_Context.seen |= kCharConfigSeenTurnRate;
    }
}
void CharDef_turnRate2(QoFPar* r) {
    if (CharTypeData* d = CharDef_data()) {
        d->turnRate2 = QoFParGetFloat(r);
        CharConfig_Context.seen |= kCharConfigSeenTurnRate2;
    }
}
void CharDef_vehicle(QoFPar*) {
    if (CharConfig_Context.type)
        CharConfig_Context.type->kindFlags |= kCharTypeKindVehicle;
}

}  // namespace

// A first few keywords; the full vocabulary follows.
const QoFParCommand CharDef_Keywords[] = {
    {"walk_speed", CharDef_walkSpeed}, {"jump_speed", CharDef_jumpSpeed},
    {"air_gravity", CharDef_airGravity}, {"turn_rate", CharDef_turnRate},
    {"turn_rate_2", CharDef_turnRate2}, {"vehicle", CharDef_vehicle},
    {nullptr, nullptr},
};
