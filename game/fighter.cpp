// fighter.cpp -- frame lists, input steps, state steps, strikes and moves of the two fighters
#include "game/fighter.h"

#include <array>
#include <span>
#include <vector>

namespace tarn {

namespace {

// A frame list as runs of (sprite, count), expanded once into one entry per frame ending in -1.
struct Run {
    int32_t sprite;
    int count;
};

// One entry per frame plus one for the closing -1. For example, kWalkRuns holds 8 runs of 3, so
// its length is 24 + 1 = 25, as the static_assert below expects.
template <size_t N> constexpr size_t Length(const Run (&runs)[N])
{
    size_t total = 1;
    for (const Run &run : runs)
        total += static_cast<size_t>(run.count);
    return total;
}

// `Size` comes from Length of the same runs, so the -1 lands exactly in the last slot.
template <size_t Size, size_t N> constexpr std::array<int32_t, Size> Expand(const Run (&runs)[N])
{
    std::array<int32_t, Size> frames {};
    size_t at = 0;
    for (const Run &run : runs)
        for (int i = 0; i < run.count; ++i)
            frames[at++] = run.sprite;
    frames[at] = -1;
    return frames;
}

// clang-format off
constexpr Run kWalkRuns[] = { { 2, 3 }, { 3, 3 }, { 4, 3 }, { 5, 3 }, { 6, 3 }, { 5, 3 }, { 4, 3 }, { 3, 3 } };
constexpr Run kJumpRuns[] = { { 12, 4 }, { 13, 5 }, { 14, 6 }, { 15, 4 }, { 16, 5 }, { 17, 4 }, { 12, 4 } };
// Attack1 strikes at index 10. Indexes 0-3 show sprite 29 and 4-8 show 30, so the blow comes on
// the second frame of sprite 31.
constexpr Run kAttack1Runs[] = { { 29, 4 }, { 30, 5 }, { 31, 6 }, { 32, 5 }, { 33, 3 } };
// Attack2 strikes at index 8. Indexes 0-4 show sprite 25, so the blow comes on the fourth frame of
// sprite 26.
constexpr Run kAttack2Runs[] = { { 25, 5 }, { 26, 6 }, { 27, 4 }, { 28, 6 } };
constexpr Run kIdleRuns[] = { { 9, 6 }, { 10, 8 }, { 11, 6 }, { 10, 6 }, { 9, 5 } };
// 55 frames before the -1; the last 21 hold sprite 50 before StepFighter reports the match's end.
constexpr Run kKnockOutRuns[] = { { 45, 6 }, { 46, 6 }, { 47, 5 }, { 48, 8 }, { 49, 9 }, { 50, 21 } };
// clang-format on

constexpr auto kWalkFrames = Expand<Length(kWalkRuns)>(kWalkRuns);
constexpr auto kJumpFrames = Expand<Length(kJumpRuns)>(kJumpRuns);
constexpr auto kAttack1Frames = Expand<Length(kAttack1Runs)>(kAttack1Runs);
constexpr auto kAttack2Frames = Expand<Length(kAttack2Runs)>(kAttack2Runs);
constexpr auto kIdleFrames = Expand<Length(kIdleRuns)>(kIdleRuns);
constexpr auto kKnockOutFrames = Expand<Length(kKnockOutRuns)>(kKnockOutRuns);
// Each size counts the closing -1, so a changed run count must be matched here.
static_assert(kWalkFrames.size() == 25 && kJumpFrames.size() == 33 && kAttack1Frames.size() == 24
    && kAttack2Frames.size() == 22 && kIdleFrames.size() == 32 && kKnockOutFrames.size() == 56);

constexpr int32_t kWalkStep = 5;
// MoveFighter refuses a step towards the other fighter unless fighter 1's x is more than this
// below fighter 2's.
constexpr int32_t kGap = 20;
// Past these screen x values a fighter no longer moves; the background scrolls and the other
// fighter is carried instead.
constexpr int32_t kEdgeLeft = -30;
constexpr int32_t kEdgeRight = 250;
// The first 15 jump frames rise 4 pixels each and the other 17 fall 4 each. That is 60 up and 68
// down, so the step's end sets y back to kGroundY rather than relying on the sum.
constexpr int32_t kJumpRiseFrames = 15;
constexpr int32_t kJumpStep = 4;
// StepHit shows the first hit sprite for indexes 0-7 and the second for 8-15, then returns to
// Idle.
constexpr int32_t kHitFrames = 16;

// Sideways pixels per jump frame, chosen by the sprite shown. Over a whole jump this adds up to
// 8+15+24+20+20+12+8 = 107 pixels, when MoveFighter allows every step.
int32_t JumpSpeed(int32_t sprite)
{
    switch (sprite) {
    case 12:
        return 2;
    case 13:
        return 3;
    case 14:
        return 4;
    case 15:
        return 5;
    case 16:
        return 4;
    case 17:
        return 3;
    default:
        return 0;
    }
}

// The sprite at the fighter's frame index, drawn and remembered; the index then advances.
int32_t DrawListFrame(GameState &game, int f, std::span<const int32_t> frames, MatchActions &actions)
{
    Fighter &fighter = game.fighters[f];
    // `frameIndex` must point at a real entry: callers reset it once AtEnd sees the -1, and every
    // state change sets it to 0.
    const int32_t sprite = frames[static_cast<size_t>(fighter.frameIndex)];
    fighter.frame = sprite;
    actions.DrawSprite(f, sprite, fighter.x, fighter.y);
    ++fighter.frameIndex;
    return sprite;
}

bool AtEnd(const Fighter &fighter, std::span<const int32_t> frames)
{
    // Checked after DrawListFrame has advanced the index, so it turns true right after the last
    // sprite is drawn.
    return frames[static_cast<size_t>(fighter.frameIndex)] == -1;
}

// A strike sounds on the striker's side whether or not it lands. The collision test always runs
// on fighter 1's bank with fighter 1's frame first, whoever strikes.
void Strike(GameState &game, int f, int32_t effect, int32_t hitState, MatchActions &actions)
{
    // The sound plays on the striker's side whether or not the blow lands.
    actions.PlayEffect(effect, f == 0 ? kPanLeft : kPanRight);
    Fighter &victim = game.fighters[1 - f];
    // A miss, or a victim already at zero health, changes nothing.
    if (!actions.FightersTouch(game) || victim.health == 0)
        return;
    // The victim's own move is cut off: its state and frame index are replaced whatever it was
    // doing.
    victim.state = hitState;
    victim.frameIndex = 0;
    // At 200 health and 5 per hit, the 40th landed blow brings it to exactly 0, which the equality
    // test below relies on.
    victim.health -= kHealthPerHit;
    if (victim.health == 0) {
        // The knock-out sound plays on the victim's side, the opposite of the strike.
        actions.PlayEffect(kEffectKnockOut, f == 0 ? kPanRight : kPanLeft);
        victim.state = KnockedOut;
        victim.frameIndex = 0;
    }
}

void StepAttack(GameState &game, int f, std::span<const int32_t> frames, int32_t strikeIndex, int32_t effect,
    int32_t hitState, MatchActions &actions)
{
    Fighter &fighter = game.fighters[f];
    // The index is taken before DrawListFrame advances it, so the strike falls on the frame that
    // shows the sprite at `strikeIndex`.
    const int32_t index = fighter.frameIndex;
    DrawListFrame(game, f, frames, actions);
    if (index == strikeIndex)
        Strike(game, f, effect, hitState, actions);
    if (AtEnd(fighter, frames)) {
        fighter.state = Idle;
        fighter.frameIndex = 0;
    }
}

void StepHit(GameState &game, int f, int32_t firstSprite, MatchActions &actions)
{
    Fighter &fighter = game.fighters[f];
    // A fighter struck in mid-jump is put back on the ground at once.
    fighter.y = kGroundY;
    actions.DrawSprite(f, fighter.frameIndex < 8 ? firstSprite : firstSprite + 1, fighter.x, fighter.y);
    if (++fighter.frameIndex == kHitFrames) {
        fighter.state = Idle;
        fighter.frameIndex = 0;
    }
}

} // namespace

bool IsBusy(int32_t state)
{
    // Idle, Walk and Crouch are the only states not listed.
    return state == Jump || state == Attack1 || state == Attack2 || state == Hit2 || state == Hit1
        || state == KnockedOut;
}

void HandleInput(GameState &game, int f, const KeyInput &keys) { HandleInput(game, f, keys, kFighterKeys[f]); }

void HandleInput(GameState &game, int f, const KeyInput &keys, const FighterKeys &k)
{
    Fighter &fighter = game.fighters[f];
    const bool right = keys.IsKeyDown(k.right), left = keys.IsKeyDown(k.left);
    const bool crouch = keys.IsKeyDown(k.crouch), jump = keys.IsKeyDown(k.jump);
    const bool attack1 = keys.IsKeyDown(k.attack1), attack2 = keys.IsKeyDown(k.attack2);
    auto enter = [&](int32_t state) {
        fighter.state = state;
        fighter.frameIndex = 0;
    };
    // Walk is entered only when not already walking, so the walk cycle's index carries on while a
    // direction key stays down.
    if ((right || left) && fighter.state != Walk)
        enter(Walk);
    // Entering Crouch skips the jump and attack keys for this step. Once crouched, the else branch
    // runs, so those keys replace the crouch.
    if (crouch && fighter.state != Crouch) {
        enter(Crouch);
    } else {
        if (jump) {
            enter(Jump);
            // When both direction keys are down, right wins.
            fighter.jumpDirection = right ? 1 : left ? 2 : 0;
        }
        // The attacks are tested after the jump, so jump plus attack ends in an attack, with
        // `jumpDirection` still set.
        if (attack1)
            enter(Attack1);
        if (attack2)
            enter(Attack2);
    }
    // With no key down, any state other than Idle is left, busy or not; this function does not
    // consult IsBusy.
    if (!right && !left && !crouch && !jump && !attack1 && !attack2 && fighter.state != Idle)
        enter(Idle);
}

bool StepFighter(GameState &game, int f, const KeyInput &keys, MatchActions &actions)
{
    // Returns true only on the knock-out's last frame.
    return StepFighter(game, f, keys, actions, kFighterKeys[f]);
}

bool StepFighter(GameState &game, int f, const KeyInput &keys, MatchActions &actions, const FighterKeys &table)
{
    Fighter &fighter = game.fighters[f];
    switch (fighter.state) {
    case Idle:
        DrawListFrame(game, f, kIdleFrames, actions);
        if (AtEnd(fighter, kIdleFrames))
            fighter.frameIndex = 0;
        return false;
    case Walk:
        // With both keys down the fighter tries +5 and then -5. Either step may be refused, so the
        // net move can be nonzero.
        if (keys.IsKeyDown(table.right))
            MoveFighter(game, f, kWalkStep);
        if (keys.IsKeyDown(table.left))
            MoveFighter(game, f, -kWalkStep);
        DrawListFrame(game, f, kWalkFrames, actions);
        if (AtEnd(fighter, kWalkFrames))
            fighter.frameIndex = 0;
        return false;
    case Crouch:
        // Sprite 0 shows for the first 4 frames and sprite 1 after. The index keeps counting for
        // as long as the crouch lasts.
        fighter.frame = fighter.frameIndex < 4 ? 0 : 1;
        actions.DrawSprite(f, fighter.frame, fighter.x, fighter.y);
        ++fighter.frameIndex;
        return false;
    case Jump: {
        const int32_t index = fighter.frameIndex;
        const int32_t sprite = kJumpFrames[static_cast<size_t>(index)];
        fighter.frame = sprite;
        // Direction 2 mirrors the speed leftwards and direction 0 stays in place; any other value
        // moves right.
        const int32_t speed = fighter.jumpDirection == 0 ? 0
            : fighter.jumpDirection == 2                 ? -JumpSpeed(sprite)
                                                         : JumpSpeed(sprite);
        if (speed != 0)
            MoveFighter(game, f, speed);
        fighter.y += index < kJumpRiseFrames ? -kJumpStep : kJumpStep;
        actions.DrawSprite(f, sprite, fighter.x, fighter.y);
        ++fighter.frameIndex;
        if (AtEnd(fighter, kJumpFrames)) {
            fighter.frameIndex = 0;
            fighter.state = Idle;
            fighter.y = kGroundY;
        }
        return false;
    }
    case Attack1:
        StepAttack(game, f, kAttack1Frames, 10, kEffectAttack1, Hit1, actions);
        return false;
    case Attack2:
        StepAttack(game, f, kAttack2Frames, 8, kEffectAttack2, Hit2, actions);
        return false;
    case Hit2:
        StepHit(game, f, 34, actions);
        return false;
    case Hit1:
        StepHit(game, f, 36, actions);
        return false;
    case KnockedOut: {
        fighter.y = kGroundY;
        // `frame` is not updated here, so the collision test keeps the sprite drawn before the
        // knock-out.
        actions.DrawSprite(f, kKnockOutFrames[static_cast<size_t>(fighter.frameIndex)], fighter.x, fighter.y);
        ++fighter.frameIndex;
        return AtEnd(fighter, kKnockOutFrames);
    }
    default:
        // Any state not handled above draws nothing for this fighter.
        return false;
    }
}

void MoveFighter(GameState &game, int f, int32_t d)
{
    Fighter &one = game.fighters[0];
    Fighter &two = game.fighters[1];
    int32_t &scrollX = game.scrollX;
    // Judged once, before any movement. It gates only moves towards the other fighter. For
    // example, one.x = 99 and two.x = 120 allows one step right to 104, after which 104 < 100
    // fails and further steps are refused.
    const bool apart = one.x < two.x - kGap;
    if (f == 0 && d > 0) {
        if (one.x < kEdgeRight && apart) {
            one.x += d;
        } else if (scrollX >= -315 && two.x > kEdgeLeft && apart) {
            scrollX -= d;
            two.x -= d;
        }
    } else if (f == 0) {
        if (one.x > kEdgeLeft) {
            one.x += d;
        } else if (scrollX <= -5 && two.x < kEdgeRight) {
            scrollX -= d;
            two.x -= d;
        }
    } else if (d > 0) {
        if (two.x < kEdgeRight) {
            two.x += d;
        } else if (scrollX >= -315 && one.x > kEdgeLeft) {
            scrollX -= d;
            one.x -= d;
        }
    } else {
        if (two.x > kEdgeLeft && apart) {
            two.x += d;
        } else if (scrollX <= -5 && one.x < kEdgeRight && apart) {
            scrollX -= d;
            one.x -= d;
        }
    }
}

} // namespace tarn
