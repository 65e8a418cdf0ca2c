// computer_player.cpp -- how the computer fights: it sees the other fighter a few frames late,
// foresees where the animations will be when blows fall, and strikes when its blow lands first
#include "game/computer_player.h"

#include <algorithm>

namespace tarn {

namespace {

// What each level is like. `delay`: frames between something happening and the computer acting
// on it. `rangeError`: the most it misjudges the distance by, in pixels. `attackChance`: percent
// a frame that it takes an opening it sees. `careful`: it checks that the other's blow does not
// land first. `evadeChance`: percent of threats it walks away from. `idleChance`: percent a frame
// that it stands about for a while.
struct Level {
    int32_t delay, rangeError, attackChance;
    bool careful;
    int32_t evadeChance, idleChance, punchChance;
};
// clang-format off
constexpr Level kLevels[3] = {
    { 16, 14, 20, false, 0,   4, 60 },
    { 9,  4,  60, true,  60,  0, 20 },
    { 4,  0,  100, true, 100, 0, 0 },
};
// clang-format on

constexpr int32_t kPunchStrikeIndex = 10, kKickStrikeIndex = 8;
constexpr int32_t kPunchSprite = 31;
constexpr int32_t kHitFrames = 16;
constexpr int32_t kStandingSprite = 9;
// Reach when both stand: the gap between left edges up to which a blow lands.
constexpr int32_t kStandingReach = 46;
// Careful levels wait here, just out of reach, for an opening.
constexpr int32_t kWaitingGap = 50;
// At the latest after this many frames free and in reach, the computer strikes.
constexpr int32_t kForceAttackFrames = 75;
// Walking back stops where the fighter's frame still lies wholly in the picture (fighter 2 starts
// a little outside, at 230).
constexpr int32_t kRetreatLimit[2] = { 0, 230 };

// The largest gap between left edges at which a strike lands on a fighter whose last drawn
// sprite is the index, as the generated fighters' pixels give it (the same for both sides, the
// second fighter being the first mirrored); sprites not listed count as standing.
// clang-format off
constexpr int8_t kPunchReach[38] = {
    43, 44, 46, 46, 46, 46, 46, 46, 46, 45, 45, 46, 46, 51, 54, 54, 53, 53, 46, 46,
    46, 46, 46, 46, 46, 41, 53, 40, 47, 39, 63, 84, 62, 49, 62, 48, 29, 38 };
constexpr int8_t kKickReach[38] = {
    45, 44, 48, 46, 46, 46, 48, 46, 46, 47, 47, 47, 50, 43, 62, 58, 60, 43, 46, 46,
    46, 46, 46, 46, 46, 57, 90, 59, 46, 45, 50, 53, 51, 49, 55, 43, 38, 40 };
// clang-format on

bool Lands(int32_t strikeSprite, int32_t victimSprite, int32_t gap)
{
    const int8_t *reach = strikeSprite == kPunchSprite ? kPunchReach : kKickReach;
    const int32_t most = victimSprite >= 0 && victimSprite < 38 ? reach[victimSprite] : kStandingReach;
    return gap <= most;
}

bool Attacking(int32_t state) { return state == Attack1 || state == Attack2; }
bool Stunned(int32_t state) { return state == Hit1 || state == Hit2; }

// The sprite a fighter seen as `seen` will have drawn last after `steps` more state steps,
// supposing it starts nothing new.
int32_t FrameAfter(const ComputerPlayer::Seen &seen, int32_t steps)
{
    if (Attacking(seen.state) || seen.state == Jump) {
        const std::span<const int32_t> frames = StateFrames(seen.state);
        const size_t index = static_cast<size_t>(seen.frameIndex + steps);
        return index + 1 < frames.size() ? frames[index] : kStandingSprite;
    }
    if (Stunned(seen.state))
        return seen.frameIndex + steps < kHitFrames ? seen.frame : kStandingSprite;
    return seen.frame;
}

// Steps from the observation until a seen attack strikes, or -1 when no strike is coming.
int32_t StepsToStrike(const ComputerPlayer::Seen &seen)
{
    const int32_t at = seen.state == Attack1 ? kPunchStrikeIndex : seen.state == Attack2 ? kKickStrikeIndex : -1;
    return at >= seen.frameIndex ? at - seen.frameIndex : -1;
}

} // namespace

ComputerPlayer::ComputerPlayer(
    KeyInput &people, const GameState &state, const MatchProgress &progress, ComputerSettings settings)
    : people(people)
    , state(state)
    , progress(progress)
    , settings(settings)
{
}

int ComputerPlayer::Poll()
{
    const int result = people.Poll();
    if (progress.matchNumber != matchNumber)
        StartMatch();
    for (int f = 0; f < 2; ++f)
        if (settings.plays[f])
            Decide(f);
    return result;
}

int ComputerPlayer::IsKeyDown(uint32_t code) const
{
    code &= 255;
    for (int f = 0; f < 2; ++f) {
        if (!settings.plays[f])
            continue;
        const FighterKeys &k = settings.keys[f];
        for (uint32_t key : { k.right, k.left, k.crouch, k.jump, k.attack1, k.attack2 })
            if (code == key)
                return code == brains[f].keyDown ? 1 : 0;
    }
    return people.IsKeyDown(code);
}

// Every match draws its own numbers: a new seed for each, made from the run's seed.
void ComputerPlayer::StartMatch()
{
    matchNumber = progress.matchNumber;
    for (int f = 0; f < 2; ++f) {
        brains[f] = Brain {};
        brains[f].random = Random(DeriveSeed(settings.seed, static_cast<uint64_t>(matchNumber) * 2 + f));
    }
}

void ComputerPlayer::Decide(int f)
{
    Brain &brain = brains[f];
    brain.keyDown = 0;
    if (progress.phase != RoundPhase::Fight) {
        brain.seenFrames = 0;
        return;
    }
    if (progress.round != round) {
        round = progress.round;
        brain.seenFrames = 0;
    }
    const Fighter &o = state.fighters[1 - f];
    brain.newest = (brain.newest + 1) % brain.history.size();
    brain.history[brain.newest] = { o.x, o.y, o.state, o.frameIndex, o.frame };
    ++brain.seenFrames;
    const Level &level = kLevels[std::clamp(settings.level[f], 1, 3) - 1];
    // Early in a round it has seen less than its delay: it acts on the oldest it has.
    const uint32_t delay = std::min<uint32_t>(static_cast<uint32_t>(level.delay), brain.seenFrames - 1);
    const size_t size = brain.history.size();
    const Seen &other = brain.history[(brain.newest + size - delay) % size];
    if (IsBusy(state.fighters[f].state))
        return;
    brain.keyDown = Choose(
        f, brain, { other.x, other.y, other.state, other.frameIndex + static_cast<int32_t>(delay), other.frame });
}

// One free frame's choice of key. `other` is the other fighter as last seen, its frame index
// carried forward to now.
uint32_t ComputerPlayer::Choose(int f, Brain &brain, const Seen &other)
{
    const Level &level = kLevels[std::clamp(settings.level[f], 1, 3) - 1];
    const Fighter &me = state.fighters[f];
    const FighterKeys &keys = settings.keys[f];
    const uint32_t toward = f == 0 ? keys.right : keys.left, away = f == 0 ? keys.left : keys.right;
    const bool canRetreat = f == 0 ? me.x > kRetreatLimit[0] : me.x < kRetreatLimit[1];
    const int32_t trueGap = f == 0 ? other.x - me.x : me.x - other.x;
    if (--brain.judgeFrames <= 0) {
        brain.judgeFrames = brain.random.Between(20, 40);
        brain.rangeError = brain.random.Between(-level.rangeError, level.rangeError);
    }
    const int32_t gap = trueGap + brain.rangeError;

    // Whether a blow started now lands, and (for careful levels) lands before the other's.
    const int32_t strikeIn = StepsToStrike(other);
    const bool otherFirst = f == 1; // fighter 1 steps first: on the same frame its blow wins
    auto succeeds = [&](int32_t attack) {
        const std::span<const int32_t> mine = StateFrames(attack);
        const int32_t at = attack == Attack1 ? kPunchStrikeIndex : kKickStrikeIndex;
        if (level.careful && strikeIn >= 0 && (strikeIn < at || (strikeIn == at && otherFirst))) {
            const int32_t myStep = otherFirst ? strikeIn - 1 : strikeIn;
            const int32_t myFrame = myStep >= 0 ? mine[static_cast<size_t>(myStep)] : me.frame;
            if (Lands(FrameAfter(other, strikeIn), myFrame, gap))
                return false;
        }
        const int32_t victimFrame = FrameAfter(other, otherFirst ? at : at - 1);
        return Lands(mine[static_cast<size_t>(at)], victimFrame, gap);
    };
    auto attack = [&](uint32_t key) {
        brain.freeInRange = 0;
        brain.idleFrames = 0;
        return key;
    };
    const bool inReach = trueGap <= kStandingReach;
    brain.freeInRange = inReach ? brain.freeInRange + 1 : 0;

    // An opening: the blow that lands first. A stunned opponent is kept under blows.
    const bool kickWorks = succeeds(Attack2), punchWorks = succeeds(Attack1);
    if ((kickWorks || punchWorks || (Stunned(other.state) && gap <= kWaitingGap))
        && brain.random.Chance(level.attackChance)) {
        if (punchWorks && (!kickWorks || brain.random.Chance(level.punchChance)))
            return attack(keys.attack1);
        return attack(keys.attack2);
    }
    if (brain.freeInRange >= kForceAttackFrames)
        return attack(brain.random.Chance(level.punchChance) ? keys.attack1 : keys.attack2);

    // A blow on its way that would land: walk out of it when there is time, else strike back.
    if (strikeIn >= 0 && Lands(FrameAfter(other, strikeIn), me.frame, gap)) {
        if (!brain.evading)
            brain.evading = brain.random.Chance(level.evadeChance);
        if (brain.evading && canRetreat)
            return away;
    } else {
        brain.evading = false;
    }

    // Standing about (level 1), closing in, or waiting just out of reach for an opening and
    // stepping in when none comes.
    if (brain.idleFrames > 0) {
        --brain.idleFrames;
        return 0;
    }
    if (brain.random.Chance(level.idleChance)) {
        brain.idleFrames = brain.random.Between(10, 40);
        return 0;
    }
    if (!level.careful)
        return gap > kStandingReach - 6 ? toward : 0;
    if (gap > kWaitingGap)
        return toward;
    if (gap == kWaitingGap || gap > kStandingReach) {
        if (brain.patience <= 0)
            brain.patience = brain.random.Between(5, 30);
        return --brain.patience <= 0 ? toward : 0;
    }
    return 0;
}

} // namespace tarn
