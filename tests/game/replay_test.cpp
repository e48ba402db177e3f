#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "controls/ShotPowerScript.h"
#include "engine/audio/NullAudio.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UI.h"
#include "engine/ui/UiInput.h"
#include "frontend/QuitGame.h"
#include "game/frontend_support.h"
#include "game/rules_match.h"
#include "game/rules_shots.h"
#include "localization/Languages.h"
#include "localization/Localization.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/ShotRecorder.h"
#include "screen/GameControllerScript.h"
#include "screen/ShotReplay.h"

// The instant replay: after a shot, its button plays the shot again on the table, at full
// and half speed and with its sounds, and the match is as it was when it closes.

using namespace engine;
using rules::Match;
using rules::tap;

namespace {

constexpr float kFrame = testing_support::Harness::kFrame;

ShotReplay& replay() { return *ShotReplay::instance; }
GameObject& replayButton() { return *replay().button; }
bool offered() { return replay().button->activeInHierarchy(); }

/// Taps the table's middle, away from every control.
void tapTheTable(Match& m) {
    const Vec2 at = m.h.toScreen({0, 0, 0});
    m.h.press(at);
    m.run(kFrame);
    m.h.release(at);
    m.run(2 * kFrame);
}

/// A break of the full rack at `strength`, played with the pointer, until the controls are
/// back.
void breakTheRack(Match& m, int strength) {
    const Vec3 head = m.ball(1).transform().position();
    ASSERT_TRUE(m.playShot({head.x, head.y}, strength));
}

/// What a player, and the saved store, can tell of the match.
struct MatchState {
    PrefsValues saved;
    std::string lives;
    int remaining, turn;
    struct Ball {
        Vec3 position;
        Quat rotation;
        bool asleep, drawn;
        bool operator==(const Ball&) const = default;
    };
    std::vector<Ball> balls;
    Quat aim;
    bool linesShown;
    bool operator==(const MatchState&) const = default;
};

MatchState stateOf(Match& m) {
    MatchState s{m.h.rt().prefs().values(),
                 m.livesText(),
                 GlobalGameHandler::RemaningLifes,
                 GameManager::Instance().offlinePlayerTurn,
                 {},
                 m.cue().cue->transform().rotation(),
                 m.cue().targetLine->activeSelf()};
    for (const auto& ref : GameManager::Instance().balls) {
        const GameObject& ball = *ref;
        s.balls.push_back({ball.transform().position(), ball.transform().rotation(),
                           ball.GetComponent<Rigidbody>()->IsSleeping(),
                           ball.GetComponent<MeshRenderer>()->enabled()});
    }
    return s;
}

/// The stand-in that plays ball `i` of the rack (0 the cue ball) while the replay shows.
const GameObject* standIn(size_t i) {
    return GameObject::Find("Replay" + GameManager::Instance().balls[i]->name);
}

std::vector<Vec3> ballPositions() {
    std::vector<Vec3> out;
    for (const auto& ball : GameManager::Instance().balls)
        out.push_back(ball->transform().position());
    return out;
}

/// Steps until the replay has played `passes` passes to their end; the game seconds it took.
float runPasses(Match& m, int passes) {
    const float start = m.h.time();
    const int target = replay().passes() + passes;
    EXPECT_TRUE(m.h.runUntil([&] { return replay().passes() >= target; },
                             2.f * float(passes) * replay().length() / replay().speed()));
    return m.h.time() - start;
}

TEST(Replay, PlaysTheShotAtBothSpeedsAndLeavesTheMatchAsItWas) {
    Match m({.level = 1, .lives = 10, .savedLevels = 3, .savedCoins = 250});
    const std::vector<Vec3> struck = ballPositions();
    breakTheRack(m, 25);
    ASSERT_TRUE(m.h.runUntil(offered, 1.f));
    const MatchState after = stateOf(m);
    // The object ball the break sent furthest: the replay must show its run.
    size_t furthest = 1;
    for (size_t i = 1; i < struck.size(); ++i)
        if (distance(struck[i], after.balls[i].position) >
            distance(struck[furthest], after.balls[furthest].position))
            furthest = i;
    ASSERT_GT(distance(struck[furthest], after.balls[furthest].position), 1.f);

    tap(m, replayButton());
    ASSERT_TRUE(replay().isOpen());
    EXPECT_TRUE(replay().overlay->activeInHierarchy());
    EXPECT_FALSE(offered());
    // The shot starts over: the stand-ins lie where the balls lay when it was struck, and
    // the match's own balls are not drawn meanwhile.
    ASSERT_NE(standIn(0), nullptr);
    ASSERT_NE(standIn(furthest), nullptr);
    EXPECT_LT(distance(standIn(0)->transform().position(), struck[0]), 1e-4f);
    EXPECT_LT(distance(standIn(furthest)->transform().position(), struck[furthest]), 1e-4f);
    EXPECT_FALSE(m.cueBall().GetComponent<MeshRenderer>()->enabled());

    // Full speed: a pass lasts the shot's length; in its end hold the ball lies where the
    // shot left it.
    EXPECT_NEAR(runPasses(m, 1), replay().length(), 2 * kFrame);
    m.run(replay().length() - ShotReplay::kEndHold / 2);
    EXPECT_LT(distance(standIn(furthest)->transform().position(), after.balls[furthest].position),
              1e-4f);

    // Half speed: the toggle on the overlay, and a pass takes twice as long.
    tap(m, *GameObject::Find("ReplaySpeed"));
    ASSERT_TRUE(replay().isOpen()) << "the toggle does not close it";
    EXPECT_EQ(replay().speed(), ShotReplay::kHalfSpeed);
    runPasses(m, 1);
    EXPECT_NEAR(runPasses(m, 1), 2 * replay().length(), 2 * kFrame);

    tapTheTable(m);
    EXPECT_FALSE(replay().isOpen());
    EXPECT_FALSE(replay().overlay->activeInHierarchy());
    EXPECT_EQ(standIn(0), nullptr);
    m.run(2 * kFrame);
    EXPECT_TRUE(offered()) << "the same shot may be watched again";
    const MatchState closed = stateOf(m);
    EXPECT_TRUE(closed == after);
    EXPECT_EQ(closed.saved, after.saved);
    EXPECT_EQ(closed.lives, after.lives);
    for (size_t i = 0; i < after.balls.size(); ++i)
        EXPECT_TRUE(closed.balls[i] == after.balls[i]) << "ball " << i;
}

TEST(Replay, BackClosesItAndTheLevelGoesOn) {
    Match m({.level = 1});
    GameObject::Create("QuitGame").AddComponent<QuitGame>();  // as the menu leaves it running
    breakTheRack(m, 15);
    ASSERT_TRUE(m.h.runUntil(offered, 1.f));
    tap(m, replayButton());
    ASSERT_TRUE(replay().isOpen());
    m.h.back();
    m.run(2 * kFrame);
    EXPECT_FALSE(replay().isOpen());
    EXPECT_FALSE(m.screen().LevelPausePanel->activeSelf()) << "Back did not pause the level";
    EXPECT_EQ(SceneManager::activeScene(), "GameScene");
    EXPECT_TRUE(m.cueBall().GetComponent<MeshRenderer>()->enabled());
    // With the replay closed, Back pauses as it always does.
    m.h.back();
    m.run(2 * kFrame);
    EXPECT_TRUE(m.screen().LevelPausePanel->activeSelf());
}

TEST(Replay, TheButtonIsHiddenBeforeTheFirstShotWhileBallsMoveAndWhileTheBallInHandIsCarried) {
    Match m({.level = 1});
    m.run(2.f);
    EXPECT_FALSE(offered()) << "no shot to replay yet";

    // Rolling: from the release until the controls are back, never offered.
    const rules::Shot scratch = rules::scratchAfterContact(m);
    m.aimAt(scratch.target);
    m.shoot(scratch.strength);
    int rollingFrames = 0, offeredWhileRolling = 0;
    const size_t mark = m.logMark();
    ASSERT_TRUE(m.h.runUntil(
        [&] {
            if (m.cue().ballsInMovement || m.cue().dataSent || GlobalGameHandler::isShoot) {
                ++rollingFrames;
                if (offered()) ++offeredWhileRolling;
            }
            return m.logCount("Showing controllers", mark) > 0;
        },
        30.f));
    EXPECT_GT(rollingFrames, 30);
    EXPECT_EQ(offeredWhileRolling, 0);
    m.run(2 * kFrame);
    EXPECT_TRUE(offered()) << "the shot is over and the turn handed over";

    // The scratch left the cue ball in hand: carrying it hides the button, putting it down
    // brings the button back.
    ASSERT_TRUE(GameManager::Instance().hasCueInHand);
    const Vec3 from = m.cueBall().transform().position();
    const Vec2 start = m.h.toScreen(from);
    const Vec2 end = m.h.toScreen({from.x + 0.3f, from.y - 0.4f, from.z});
    m.h.press(start);
    m.run(kFrame);
    for (int i = 1; i <= 8; ++i) {
        m.h.move(start + (end - start) * (float(i) / 8.f));
        m.run(kFrame);
    }
    ASSERT_TRUE(m.cue().movingWhiteBall);
    EXPECT_FALSE(offered());
    m.h.release(end);
    m.run(3 * kFrame);
    EXPECT_TRUE(offered());
}

/// Audio that notes every sound it starts, silent as a headless run is.
class NotingAudio : public NullAudio {
public:
    struct Played {
        std::string clip;
        float volume;
        float time;
    };
    std::vector<Played>* played;
    explicit NotingAudio(std::vector<Played>* out) : played(out) {}
    int play(const AudioClip& clip, float volume, bool loop) override {
        played->push_back({clip.name, volume, float(Runtime::current().clock().time)});
        return NullAudio::play(clip, volume, loop);
    }
};

TEST(Replay, PlaysTheShotsSoundsAtTheirTimesHalfAsFastAtHalfSpeed) {
    // A shot that pots nothing, so nothing else sounds while the replay runs.
    Match m({.level = 1});
    std::vector<NotingAudio::Played> played;
    m.h.rt().setAudio(std::make_unique<NotingAudio>(&played));
    const rules::Shot miss = rules::plainMiss(m);
    ASSERT_TRUE(m.playShot(miss.target, miss.strength));
    ASSERT_TRUE(m.h.runUntil(offered, 1.f));
    const auto& recorded = replay().recorder->sounds();
    ASSERT_GE(recorded.size(), 3u) << "the strike, the click and the cushion";
    EXPECT_EQ(recorded.front().tick, 0) << "the strike sounds as the shot starts";

    for (const float speed : {1.f, ShotReplay::kHalfSpeed}) {
        SCOPED_TRACE(speed);
        tap(m, replayButton());
        if (speed != replay().speed()) tap(m, *GameObject::Find("ReplaySpeed"));
        played.clear();
        runPasses(m, 1);
        ASSERT_EQ(played.size(), recorded.size());
        for (size_t i = 0; i < recorded.size(); ++i) {
            EXPECT_EQ(played[i].clip, recorded[i].clip->name) << i;
            EXPECT_FLOAT_EQ(played[i].volume, recorded[i].volume) << i;
            // Each at its time in the shot, stretched by the speed.
            const float inShot = float(recorded[i].tick - recorded[0].tick) * Runtime::kFixedStep;
            EXPECT_NEAR(played[i].time - played[0].time, inShot / speed, 1.5f * kFrame) << i;
        }
        tapTheTable(m);
    }
}

TEST(Replay, AShotCostsAFewHundredKilobytesAtMost) {
    // The bound: every ball changing on every tick of the longest shot kept.
    constexpr size_t bound =
        16 * sizeof(ShotRecorder::Key) * 50 * size_t(ShotRecorder::kMaxSeconds);
    EXPECT_LE(bound, 400u * 1024u);

    // A hard break on the big table, and a shot of the cue ball alone, which costs little as
    // the balls at rest cost nothing.
    Match m({.level = 1});
    breakTheRack(m, 50);
    const ShotRecorder& shot = *ShotReplay::instance->recorder;
    ASSERT_TRUE(shot.ready());
    EXPECT_LE(shot.bytes(), bound);
    EXPECT_LE(shot.ticks(), int(ShotRecorder::kMaxSeconds / Runtime::kFixedStep));
    RecordProperty("break_bytes", int(shot.bytes()));
    RecordProperty("break_ticks", shot.ticks());

    const rules::Shot alone = rules::noContact(m);
    ASSERT_TRUE(m.playShot(alone.target, alone.strength));
    EXPECT_LT(shot.bytes(), 64u * 1024u);
}

/// The button and the overlay on every screen players have, both hands, both languages: on
/// the screen, and clear of every other control.
struct ScreenCase {
    int w, h;
    bool leftHanded;
    const char* language;
};

std::ostream& operator<<(std::ostream& out, const ScreenCase& c) {
    return out << c.w << "x" << c.h << (c.leftHanded ? " left-handed " : " ") << c.language;
}

bool onScreen(const Rect& r) {
    return r.x >= -1 && r.y >= -1 && r.x + r.w <= float(Screen::width()) + 1 &&
           r.y + r.h <= float(Screen::height()) + 1;
}

bool overlap(const Rect& a, const Rect& b) {
    return std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x) > 1 &&
           std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y) > 1;
}

Rect rectOf(const GameObject& g) { return g.GetComponent<RectTransform>()->screenRect(); }

/// Where a picture of the scene lies on the screen.
Rect spriteRect(const GameObject& g) {
    const auto* s = g.GetComponent<SpriteRenderer>();
    const Vec3 scale = g.transform().lossyScale();
    const float ppu = Camera::main()->pixelsPerUnit();
    const float w = s->size.x * std::abs(scale.x) * ppu, h = s->size.y * std::abs(scale.y) * ppu;
    const Vec3 at = Camera::main()->WorldToScreenPoint(g.transform().position());
    return {at.x - w / 2, at.y - h / 2, w, h};
}

class ReplayFit : public testing::TestWithParam<ScreenCase> {};

TEST_P(ReplayFit, TheButtonAndTheOverlayLieOnTheScreenClearOfTheOtherControls) {
    const ScreenCase& c = GetParam();
    {
        testing_support::Harness beforeTheMatch;  // the language is chosen through a game
        frontend_support::resetRunState();
        Localization::setLanguage(c.language);
        Languages::isInitLanguages = true;
    }
    Match m({.level = 1, .screenWidth = c.w, .screenHeight = c.h});
    if (c.leftHanded) {
        PlayerPrefs::SetInt("lefthanded", 1);
        m.screen().OnRestartClick();
        m.h.step(2);
    }
    const rules::Shot alone = rules::noContact(m);
    ASSERT_TRUE(m.playShot(alone.target, alone.strength));
    ASSERT_TRUE(m.h.runUntil(offered, 1.f));

    const Rect button = rectOf(replayButton());
    EXPECT_TRUE(onScreen(button));
    for (Graphic* g : UiInput::drawOrder()) {
        const auto* other = g->gameObject().GetComponent<Button>();
        if (other && &g->gameObject() != &replayButton() && g->gameObject().activeInHierarchy())
            EXPECT_FALSE(overlap(button, rectOf(g->gameObject()))) << g->gameObject().name;
    }
    GameObject* track = ShotPowerScript::instance->gameObject().transform().find("Track");
    for (GameObject* control :
         {track, GameObject::Find("CueSpinIcon"), GameObject::Find("FineAimStrip")}) {
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(overlap(button, spriteRect(*control))) << control->name;
    }

    tap(m, replayButton());
    ASSERT_TRUE(replay().isOpen());
    for (Graphic* g : UiInput::drawOrder())
        if (g->gameObject().transform().parent() &&
            (dynamic_cast<Text*>(g) || g->gameObject().GetComponent<Button>()))
            EXPECT_TRUE(onScreen(rectOf(g->gameObject()))) << g->gameObject().name;
    const Rect toggle = rectOf(*GameObject::Find("ReplaySpeed"));
    for (const char* label : {"Title", "Hint"})
        EXPECT_FALSE(overlap(
            toggle, rectOf(*replay().overlay->transform().find("Card")->transform().find(label))))
            << label;
}

std::vector<ScreenCase> screenCases() {
    std::vector<ScreenCase> out;
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{
             {1024, 768}, {1280, 720}, {1920, 1080}, {2340, 1080}, {2560, 1080}, {2048, 1536}})
        for (const bool left : {false, true})
            for (const char* language : {"DefaultLanguage", "ChineseSimplified"})
                out.push_back({w, h, left, language});
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ReplayFit, testing::ValuesIn(screenCases()),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                             const ScreenCase& c = info.param;
                             return std::to_string(c.w) + "x" + std::to_string(c.h) +
                                    (c.leftHanded ? "_left" : "_right") +
                                    (c.language[0] == 'D' ? "_en" : "_zh");
                         });

}  // namespace
