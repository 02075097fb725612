/*
 * Turns a pad state into one action number and feeds it to two small state machines: a text dial
 * that edits a caller's buffer in place, and a ring that turns toward a whole item. Init or Reset
 * must run first. Each frame the ring needs Filter, then Turn with the action Filter kept; Angle
 * reads the position Turn left. Both count the time since the last taken action, so held input
 * repeats at a steady pace, though the ring's turning actions pass at once.
 */
#include "game/characters/CustomiserDials.h"

#include "davade/pc/qopad.h"

#include <cmath>
#include <cstring>

// ---- Input actions ------------------------------------------------------------

float CustomiserInput_Axis(uint8_t value) { return float(value) / 128.0f - 1.0f; }

int32_t CustomiserInput_Action(const QoPadState* pad) {
    if (!pad)
        return kCustomiserActionNone;
    // With the dead zone at 0.3, a byte of 89 gives -0.305 and counts, while 90 gives -0.297 and
    // does not; on the other side 167 counts and 166 does not.
    const float first = CustomiserInput_Axis(pad->sticks[0]);
    const float second = CustomiserInput_Axis(pad->sticks[1]);
    int32_t action = kCustomiserActionNone;
    // Each test overwrites the last result, so a diagonal push gives the second axis' action, and
    // accept pressed while the stick is held gives accept.
    if (first < -kCustomiserDeadZone || (pad->buttons & kCustomiserPadFirstNeg))
        action = kCustomiserActionFirstNeg;
    if (first > kCustomiserDeadZone || (pad->buttons & kCustomiserPadFirstPos))
        action = kCustomiserActionFirstPos;
    if (second < -kCustomiserDeadZone || (pad->buttons & kCustomiserPadSecondNeg))
        action = kCustomiserActionSecondNeg;
    if (second > kCustomiserDeadZone || (pad->buttons & kCustomiserPadSecondPos))
        action = kCustomiserActionSecondPos;
    if (pad->pressed & kCustomiserPadAccept)
        action = kCustomiserActionAccept;
    if (pad->pressed & kCustomiserPadBack)
        action = kCustomiserActionBack;
    if (pad->pressed & kCustomiserPadToggle)
        action = kCustomiserActionToggle;
    if (pad->pressed & kCustomiserPadSwap)
        action = kCustomiserActionSwap;
    return action;
}

// ---- Text dial ----------------------------------------------------------------

namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }

// The letter after (or before) c within its case, wrapping; a consonants-only
// dial skips the vowels.
char StepLetter(char c, int32_t step, bool consonants) {
    // c must be a letter, since the index below is its distance from the first letter of its case.
    const char first = IsUpper(c) ? 'A' : 'a';
    int32_t i = c - first;
    for (int32_t tries = 0; tries < 26; ++tries) {
        // Adding 26 keeps the sum from going negative: 'a' stepped by -1 gives (0 - 1 + 26) % 26 =
        // 25, 'z'. A consonant dial going up from 'd' passes 'e' and stops at 'f'.
        i = (i + step + 26) % 26;
        if (!consonants || CustomiserText_IsConsonant(char(first + i)))
            break;
    }
    return char(first + i);
}

}  // namespace

bool CustomiserText_IsConsonant(char c) {
    if (!IsLetter(c))
        return false;
    switch (c | 0x20) {
        case 'a':
        case 'e':
        case 'i':
        case 'o':
        case 'u':
            return false;
        default:
            return true;
    }
}

void CustomiserText_Trim(char* text, int32_t length) {
    if (!text || length <= 0)
        return;
    int32_t end = 0;  // one past the last letter
    // Zeros inside the text become spaces too, so a letter typed past the old end joins the text.
    // With length 8, "A1b!" becomes "A b": end stops at 3 and the memset clears the other five
    // bytes.
    for (int32_t i = 0; i < length - 1; ++i) {
        if (IsLetter(text[i]))
            end = i + 1;
        else
            text[i] = ' ';
    }
    std::memset(text + end, 0, size_t(length - end));
}

void CustomiserTextDial::Init(char* text, int32_t bytes, uint32_t dialFlags, bool upper) {
    buffer = text;
    length = bytes;
    cursor = 0;
    flags = dialFlags;
    upperCase = upper ? 1 : 0;
    time = 0.0f;
    CustomiserText_Trim(buffer, length);
}

int32_t CustomiserTextDial::Input(float dt, int32_t action) {
    time += dt;
    if (!buffer || length < 2)
        return kTextDialNothing;
    const int32_t positions = length - 1;  // the last byte is the terminator
    if (cursor < 0 || cursor >= positions)
        cursor = 0;
    // An action inside the repeat window is dropped, not queued.
    if (action == kCustomiserActionNone || time < kCustomiserRepeatTime)
        return kTextDialNothing;
    time = 0.0f;

    // The copy lets the result tell a real change from none: clearing an already empty position
    // returns kTextDialNothing.
    char before[256];
    const int32_t kept = length < int32_t(sizeof before) ? length : int32_t(sizeof before);
    std::memcpy(before, buffer, size_t(kept));
    char& c = buffer[cursor];
    const bool consonants = (flags & kTextDialConsonants) != 0;
    switch (action) {
        case kCustomiserActionFirstNeg:
        case kCustomiserActionFirstPos: {
            const int32_t step = action == kCustomiserActionFirstNeg ? 1 : -1;
            if (IsLetter(c)) {
                c = StepLetter(c, step, consonants);
            } else {
                // A space or the end starts at the first letter going up and
                // the last going down.
                const char first = upperCase ? 'A' : 'a';
                c = step > 0 ? first : char(first + 25);
                // Going up would start at the vowel 'a', so a consonant dial starts at 'b'; going
                // down, 'z' already fits.
                if (consonants && !CustomiserText_IsConsonant(c))
                    c = StepLetter(c, step, true);
            }
            CustomiserText_Trim(buffer, length);
            break;
        }
        case kCustomiserActionSecondNeg:
            cursor = cursor > 0 ? cursor - 1 : positions - 1;
            return kTextDialMoved;
        case kCustomiserActionSecondPos:
            cursor = (cursor + 1) % positions;
            return kTextDialMoved;
        case kCustomiserActionAccept:
            if (flags & kTextDialNoDelete)
                return kTextDialNothing;
            // Clearing the last letter shortens the text, while clearing one in the middle leaves
            // a space: "ABC" becomes "AB" or "A C".
            c = ' ';
            CustomiserText_Trim(buffer, length);
            break;
        case kCustomiserActionToggle:
            if (flags & kTextDialNoCase) {
                upperCase = 1;
                return kTextDialNothing;
            }
            if (IsLower(c)) {
                c = char(c - 'a' + 'A');
                upperCase = 1;
            } else if (IsUpper(c)) {
                c = char(c - 'A' + 'a');
                upperCase = 0;
            }
            CustomiserText_Trim(buffer, length);
            break;
        case kCustomiserActionBack:
            return kTextDialClose;
        default:
            return kTextDialNothing;
    }
    return std::memcmp(before, buffer, size_t(kept)) != 0 ? kTextDialChanged : kTextDialNothing;
}

// ---- Item ring ----------------------------------------------------------------

void CustomiserItemRing::Reset(int32_t items, float characterHeight) {
    radius = kCustomiserRingRadius;
    position = 0.0f;
    speed = 1.0f;
    target = 0.0f;
    repeatTime = 0.0f;
    height = characterHeight * 0.2f;
    selected = 0;
    // At least one item, because Turn and Angle divide by the count.
    count = items > 0 ? items : 1;
    action = kCustomiserActionNone;
    yaw = 0;
}

int32_t CustomiserItemRing::Filter(float dt, int32_t raw) {
    repeatTime += dt;
    const bool turning = raw == kCustomiserActionSecondNeg || raw == kCustomiserActionSecondPos;
    action = (repeatTime < kCustomiserRepeatTime && !turning) ? kCustomiserActionNone : raw;
    if (action != kCustomiserActionNone)
        repeatTime = 0.0f;
    return action;
}

bool CustomiserItemRing::Turn(float dt, int32_t turnAction) {
    bool click = false;
    if (turnAction == kCustomiserActionSecondNeg || turnAction == kCustomiserActionSecondPos) {
        const float step = turnAction == kCustomiserActionSecondNeg ? -1.0f : 1.0f;
        // The target is counted from the position, not from the old target, so a held turn stays
        // about one item ahead. At 2.4 going on it is round(3.4) = 3; past 2.5 it becomes 4 and
        // clicks.
        const float next = std::round(position + step);
        click = std::floor(next) != std::floor(target);
        target = next;
        speed += dt * 10.0f;
        speed = speed < 1.0f ? 1.0f
                             : (speed > kCustomiserRingMaxSpeed ? kCustomiserRingMaxSpeed : speed);
    }
    const float gap = target - position;
    const float most = dt * speed;
    if (std::fabs(gap) > most) {
        position += gap > 0.0f ? most : -most;
        selected = -1;
        return click;
    }
    position = std::fmod(target, float(count));
    if (position < 0.0f)
        position += float(count);
    // The target must wrap with the position. With 12 items, arriving at 12 sets both to 0; a
    // target left at 12 would send the ring round again.
    target = position;
    speed = 1.0f;
    selected = int8_t(int32_t(std::lround(position)) % count);
    return click;
}

uint16_t CustomiserItemRing::Angle() const {
    float turn = std::fmod(position / float(count > 0 ? count : 1), 1.0f);
    if (turn < 0.0f)
        turn += 1.0f;
    // Item 3 of 12 gives 0.25 of a turn, 16384. The mask turns a full 65536, possible when a tiny
    // negative turn rounds up to 1, into 0.
    return uint16_t(int32_t(turn * 65536.0f) & 0xFFFF);
}
