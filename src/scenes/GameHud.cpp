#include "scenes/GameHud.h"

#include <string>

#include "autoplay/ComputerOpponent.h"
#include "autoplay/HintShot.h"
#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ScenePin.h"
#include "engine/ui/UI.h"
#include "localization/Localization.h"
#include "match/CueController.h"
#include "match/GlobalGameHandler.h"
#include "match/ShotRecorder.h"
#include "match/StaticStrings.h"
#include "scenes/art/balls.h"
#include "scenes/art/hud.h"
#include "scenes/art/icons.h"
#include "scenes/art/once.h"
#include "scenes/hintPictures.h"
#include "scenes/hudWidgets.h"
#include "screen/GameControllerScript.h"
#include "screen/MatchHudView.h"
#include "screen/ShotReplay.h"
#include "screen/tutorialAn.h"

using namespace engine;
using art::once;
using hud::button;
using hud::label;
using hud::panel;
using hud::picture;

namespace {

/// The store page of the app that the cross-promotion panel advertises.
constexpr const char* kCustomAdUrl =
    "https://play.google.com/store/apps/details?id=com.cushion.tablesplus";

using hud::kBlue, hud::kBubble, hud::kCard, hud::kGreen, hud::kGrey;

const Color kBar = Color::rgb255(14, 22, 30, 200);
const Color kGold = Color::rgb255(255, 204, 72);
const Color kText = Color::rgb255(245, 245, 240);
const Color kTextDim = Color::rgb255(176, 188, 196);

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTop{0.5f, 1.f};
constexpr float kFadeSeconds = 0.25f;
/// Under the foot of the potted-ball tube, from the middle of the tube's channel.
constexpr Vec3 kBelowTheTube{0.21f, -2.71f, 0};
/// The power hint's card, on the table's side of the power bar and below its middle, from the
/// bar at the left (the left-handed bar, at the right, has it mirrored).
constexpr Vec3 kBesideThePowerBar{3.35f, -3.01f, 0};
/// The replay button's middle, from the top left corner: right of the pause button.
constexpr Vec2 kBesideThePause{160, -50};
/// The hint button's middle, from the bottom right corner: under the fine-aim strip.
constexpr Vec2 kBottomRight{-74, 50};

/// Keeps a HUD element beside a scene object whatever the screen's shape.
void pin(GameObject& element, GameObject* target, Vec3 offset) {
    auto& p = element.AddComponent<ScenePin>();
    p.target = Ref<GameObject>(target);
    p.offset = offset;
}

/// The slide-away / come-back pair of a HUD widget: it fades out and then stops taking the
/// pointer, or comes back at once and fades in.
Animator& outAndBack(GameObject& widget, const std::vector<std::string>& paths,
                     const std::string& out, const std::string& back) {
    auto& animator = widget.AddComponent<Animator>();
    AnimationClip away = hud::fade(paths, 1.f, 0.f, kFadeSeconds);
    AnimationClip again = hud::fade(paths, 0.f, 1.f, kFadeSeconds);
    AnimationTrack active;
    active.property = AnimationTrack::Property::Active;
    active.keys = {{0, Color(1, 0, 0)}, {kFadeSeconds, Color(0, 0, 0)}};
    away.tracks.push_back(active);
    active.keys = {{0, Color(1, 0, 0)}};
    again.tracks.push_back(active);
    animator.addState(out, away);
    animator.addState(back, again);
    return animator;
}

/// A glow behind the heart that swells and fades about once a second.
void beat(GameObject& heart) {
    AnimationClip clip;
    clip.length = 1.f;
    clip.loop = true;
    AnimationTrack halo;
    halo.path = "Halo";
    halo.property = AnimationTrack::Property::Alpha;
    halo.keys = {{0, Color(0.15f, 0, 0)},
                 {0.15f, Color(0.85f, 0, 0)},
                 {0.3f, Color(0.3f, 0, 0)},
                 {0.45f, Color(0.7f, 0, 0)},
                 {1.f, Color(0.15f, 0, 0)}};
    clip.tracks.push_back(halo);
    auto& animator = heart.AddComponent<Animator>();
    animator.addState("Beat", clip);
    animator.setDefaultState("Beat");
}

struct PlayerCard {
    GameObject* clock;
    GameObject* mark;
    Text* name;
};

/// One side's place on the top bar: the turn clock (a radial ring) round a coloured disc,
/// its name, and while the side is at the table a glow round the clock and a bar under the
/// name.
PlayerCard playerCard(GameObject& bar, int side) {
    const bool left = side == 1;
    const float dir = left ? -1.f : 1.f;
    const std::string n = std::to_string(side);
    GameObject& mark = hud::element(bar, "TurnMark" + n, kCentre, {0, 0}, {0, 0}).gameObject();
    picture(mark, "Glow", once(art::glow), kCentre, {dir * 282, 0}, {124, 124},
            Color(kGold.r, kGold.g, kGold.b, 0.9f));
    panel(mark, "Underline", kCentre, {dir * 168, -21}, {140, 6}, kGold, 3);
    Image& clock = picture(bar, "AvatarClock" + n, once(art::clockRing), kCentre, {dir * 282, 0},
                           {68, 68}, kGold);
    clock.type = Image::Type::Filled;
    clock.fillAmount = 1.f;
    Image& disc = panel(clock.gameObject(), "Avatar", kCentre, {0, 0}, {50, 50},
                        left ? Color::rgb255(52, 120, 220) : Color::rgb255(214, 80, 64), 25);
    label(disc.gameObject(), "Number", n, kCentre, {0, 1}, {50, 50}, 26, kText, true);
    Text& name = label(bar, "Name" + n,
                       Localization::Get(left ? StaticStrings::offlineModePlayer1Name
                                              : StaticStrings::offlineModePlayer2Name),
                       kCentre, {dir * 168, 2}, {140, 36}, 24, kText, true);
    name.alignment = left ? Text::Align::Left : Text::Align::Right;
    return {&clock.gameObject(), &mark, &name};
}

/// A modal panel: a dim backdrop that takes the pointer, a card `height` pixels high with
/// an icon on its top edge, a title and a line under it. Callers place the rest from the
/// card's centre.
GameObject& modal(GameObject& canvas, const std::string& name, std::shared_ptr<Texture> icon,
                  const std::string& titleKey, const std::string& subtitle, float height) {
    GameObject& dim = hud::element(canvas, name, kCentre, {0, 0}, {0, 0}).gameObject();
    dim.GetComponent<RectTransform>()->stretch();
    auto& shade = dim.AddComponent<Image>();
    shade.color = Color(0, 0, 0, 0.55f);
    Image& card = panel(dim, "Card", kCentre, {0, 0}, {520, height}, kCard, 28);
    picture(card.gameObject(), "Icon", std::move(icon), kTop, {0, -4}, {96, 96});
    label(card.gameObject(), "Title", "", kTop, {0, -82}, {480, 50}, 40, kGold, true, titleKey);
    label(card.gameObject(), "Subtitle", subtitle, kTop, {0, -124}, {480, 32}, 22, kTextDim);
    dim.SetActive(false);
    return dim;
}

GameObject& card(GameObject& modalPanel) { return *modalPanel.transform().find("Card"); }

/// A hint card: its picture and one line of advice, placed by `anchor` and `offset`.
GameObject& hint(GameObject& canvas, const std::string& name, std::shared_ptr<Texture> drawing,
                 const std::string& key, Vec2 anchor, Vec2 offset) {
    Image& back = panel(canvas, name, anchor, offset, {440, 112}, kCard, 22);
    picture(back.gameObject(), "Picture", std::move(drawing), {0.f, 0.5f}, {62, 0}, {104, 104});
    label(back.gameObject(), "Advice", "", {0.f, 0.5f}, {278, 0}, {310, 96}, 24, kText, true, key)
        .alignment = Text::Align::Left;
    back.gameObject().SetActive(false);
    return back.gameObject();
}

/// The replay of the last shot: its button beside the pause button, and its overlay, a
/// catcher over the whole screen that takes every press (a tap closes the replay) with a card
/// over the match bar that names it, says how to close it and holds the speed toggle.
void replayControls(GameObject& root) {
    GameObject& holder = GameObject::Create("ShotReplay");
    auto& recorder = holder.AddComponent<ShotRecorder>();
    auto& replay = holder.AddComponent<ShotReplay>();
    auto call = [r = Ref<ShotReplay>(&replay)](void (ShotReplay::*method)()) {
        return [r, method] {
            if (ShotReplay* p = r.get()) (p->*method)();
        };
    };
    GameObject& corner =
        hud::element(root, "ReplayCorner", {0.f, 1.f}, kBesideThePause, {0, 0}).gameObject();
    GameObject& start =
        button(corner, "ReplayButton", "Replay", {0, 0}, {132, 56}, kBlue, call(&ShotReplay::open));
    start.SetActive(false);

    GameObject& overlay = hud::element(root, "ReplayOverlay", kCentre, {0, 0}, {0, 0}).gameObject();
    overlay.GetComponent<RectTransform>()->stretch();
    overlay.AddComponent<Image>().color = Color::clear();
    // Opaque, as it covers the match bar.
    const Color cardColor{kCard.r, kCard.g, kCard.b, 1};
    GameObject& card =
        panel(overlay, "Card", kTop, {0, -50}, {640, 84}, cardColor, 42).gameObject();
    label(card, "Title", "", {0.f, 0.5f}, {150, 12}, {240, 40}, 30, kGold, true, "Replay")
        .alignment = Text::Align::Left;
    label(card, "Hint", "", {0.f, 0.5f}, {190, -20}, {320, 26}, 18, kTextDim, false, "ReplayClose")
        .alignment = Text::Align::Left;
    GameObject& speed = button(card, "ReplaySpeed", "ReplayFullSpeed", {190, 0}, {220, 58}, kBlue,
                               call(&ShotReplay::toggleSpeed));
    overlay.SetActive(false);

    replay.recorder = Ref<ShotRecorder>(&recorder);
    replay.button = Ref<GameObject>(&start);
    replay.overlay = Ref<GameObject>(&overlay);
    if (GameObject* caption = speed.transform().find("Caption"))
        replay.speedCaption = Ref<Text>(caption->GetComponent<Text>());
}

/// The hint button, at the bottom right, and the hint it shows.
void hintControls(GameObject& root) {
    auto& hint = GameObject::Create("Hint").AddComponent<HintShot>();
    GameObject& corner =
        hud::element(root, "HintCorner", {1.f, 0.f}, kBottomRight, {0, 0}).gameObject();
    button(corner, "HintButton", "Hint", {0, 0}, {132, 56}, kBlue, [h = Ref<HintShot>(&hint)] {
        if (HintShot* p = h.get()) p->request();
    });
}

/// While the computer has the table, a clear catcher over the whole screen and under every
/// button takes the player's presses, so none reaches the table, the cue or the power bar.
void computerOpponent(GameObject& root) {
    GameObject& shield =
        hud::element(root, "ComputerTurnShield", kCentre, {0, 0}, {0, 0}).gameObject();
    shield.GetComponent<RectTransform>()->stretch();
    Image& catcher = shield.AddComponent<Image>();
    catcher.color = Color::clear();
    catcher.raycastTarget = true;
    shield.SetActive(false);
    ComputerOpponent::joinIfChosen(Ref<GameObject>(&shield));
}

}  // namespace

void buildGameHud(GameControllerScript& controller, bool leftHanded) {
    Ref<GameControllerScript> gc(&controller);
    auto call = [gc](void (GameControllerScript::*method)()) {
        return [gc, method] {
            if (GameControllerScript* c = gc.get()) (c->*method)();
        };
    };

    GameObject& root = GameObject::Create("MatchHud");
    root.AddComponent<Canvas>().sortingOrder = 10;
    root.AddComponent<RectTransform>().stretch();
    auto& view = root.AddComponent<MatchHudView>();
    computerOpponent(root);

    // The top bar: both sides with their turn clocks, the lives between them.
    Image& bar = panel(root, "MatchBar", kTop, {0, -50}, {640, 84}, kBar, 42);
    const PlayerCard one = playerCard(bar.gameObject(), 1);
    const PlayerCard two = playerCard(bar.gameObject(), 2);
    view.turnMark1 = Ref<GameObject>(one.mark);
    view.turnMark2 = Ref<GameObject>(two.mark);
    view.name1 = Ref<Text>(one.name);
    view.name2 = Ref<Text>(two.name);

    GameObject& beating =
        hud::element(bar.gameObject(), "HeartBeating", kCentre, {-30, 8}, {48, 48}).gameObject();
    picture(beating, "Halo", once(art::glow), kCentre, {0, 0}, {84, 84},
            Color(1, 0.3f, 0.35f, 0.15f));
    picture(beating, "Heart", once(art::heartIcon), kCentre, {0, 0}, {48, 48});
    beat(beating);
    Image& broken = picture(bar.gameObject(), "HeartBroken", once(art::heartBrokenIcon), kCentre,
                            {-30, 8}, {52, 52});
    Text& lives =
        label(bar.gameObject(), "LivesCount", "", kCentre, {26, 8}, {64, 48}, 36, kText, true);
    lives.alignment = Text::Align::Left;
    Text& prize =
        label(bar.gameObject(), "PrizeText", "", kCentre, {0, -26}, {200, 24}, 16, kTextDim);

    // The pause button, top left.
    Image& pause =
        picture(root, "PauseButton", once(art::pauseIcon), {0.f, 1.f}, {50, -50}, {68, 68});
    pause.raycastTarget = true;
    pause.gameObject().AddComponent<Button>().addListener(
        call(&GameControllerScript::OnPaueBtnClic));
    Animator& pauseAnim = outAndBack(pause.gameObject(), {""}, "pausebtnAnim", "pausebtnanimOf");

    // The accuracy widget, top right: how many balls are still to pot.
    Image& accuracy = panel(root, "Accuracy", {1.f, 1.f}, {-74, -50}, {116, 68}, kBar, 34);
    Image& ball =
        panel(accuracy.gameObject(), "Ball", kCentre, {-26, 0}, {38, 38}, art::ballColor(1), 19);
    picture(ball.gameObject(), "Shine", once(art::ballHighlight), kCentre, {0, 0}, {38, 38});
    Text& ballsLeft =
        label(accuracy.gameObject(), "BallsLeft", "", kCentre, {22, 1}, {54, 48}, 30, kText, true);
    view.ballsLeft = Ref<Text>(&ballsLeft);
    Animator& accuracyAnim =
        outAndBack(accuracy.gameObject(), {"", "Ball", "Ball/Shine", "BallsLeft"}, "accuracyAnim",
                   "AccuracyBackAnim");

    // The message bubble under the bar, clear until a message comes. It stays active: the
    // controller finds it and its text by name.
    Image& bubble = panel(root, "MessageBubble", kTop, {0, -132}, {620, 58}, kBubble, 29);
    Text& bubbleText = label(bubble.gameObject(), "BubbleText", "", kCentre, {0, 1}, {600, 52}, 26,
                             Color::rgb255(28, 32, 40), true);
    auto& bubbleAnim = bubble.gameObject().AddComponent<Animator>();
    bubbleAnim.addState("ShowBubble", hud::fade({"", "BubbleText"}, 0.f, 1.f, 0.2f));
    bubbleAnim.addState("HideBubble", hud::fade({"", "BubbleText"}, 1.f, 0.f, 0.35f));
    bubble.color.a = 0;
    bubbleText.color.a = 0;

    replayControls(root);
    hintControls(root);

    // Pause, result and cross-promotion panels, over everything else.
    GameObject& pausePanel = modal(root, "PausePanel", once(art::pauseIcon), "Paused", "", 320);
    button(card(pausePanel), "Resume", "Resume", {0, -6}, {300, 66}, kGreen,
           call(&GameControllerScript::OnResumeBtnClic));
    button(card(pausePanel), "Restart", "Restart", {-80, -94}, {150, 58}, kBlue,
           call(&GameControllerScript::OnRestartClick));
    button(card(pausePanel), "Home", "Home", {80, -94}, {150, 58}, kGrey,
           call(&GameControllerScript::OnHomeBtnClick));

    const std::string level =
        Localization::Format("LevelNumber", std::to_string(GlobalGameHandler::levelNumer));
    GameObject& complete =
        modal(root, "LevelCompletePanel", once(art::starIcon), "LevelComplete", level, 400);
    GameObject& coins =
        hud::element(card(complete), "Coins", kCentre, {0, 24}, {220, 50}).gameObject();
    picture(coins, "Coin", once(art::coinIcon), kCentre, {-60, 0}, {44, 44});
    Text& balance = label(coins, "Balance", "", kCentre, {30, 0}, {120, 48}, 32, kGold, true);
    balance.alignment = Text::Align::Left;
    view.coinBalance = Ref<Text>(&balance);
    button(card(complete), "Next", "Next", {0, -50}, {300, 66}, kGreen,
           call(&GameControllerScript::OnNextBtnClick));
    button(card(complete), "Restart", "Restart", {-80, -136}, {150, 58}, kBlue,
           call(&GameControllerScript::OnRestartClick));
    button(card(complete), "Home", "Home", {80, -136}, {150, 58}, kGrey,
           call(&GameControllerScript::OnHomeBtnClick));

    GameObject& failed = modal(root, "LevelFailedPanel", once(art::heartBrokenIcon), "LevelFailed",
                               Localization::Get("LevelFailedText"), 360);
    button(card(failed), "Restart", "Restart", {0, -24}, {300, 66}, kGreen,
           call(&GameControllerScript::OnRestartClick));
    button(card(failed), "Home", "Home", {0, -110}, {300, 58}, kGrey,
           call(&GameControllerScript::OnHomeBtnClick));

    GameObject& ad = modal(root, "CustomAdPanel", once(art::starIcon), "MoreGamesStore", "", 360);
    button(card(ad), "Get", "MoreGames", {0, -24}, {300, 66}, kGreen,
           call(&GameControllerScript::OnCustomAdLink));
    Ref<GameObject> adRef(&ad);
    button(card(ad), "Close", "Close", {0, -110}, {300, 58}, kGrey, [adRef] {
        if (GameObject* p = adRef.get()) p->SetActive(false);
    });

    // The narrow tables leave room beside the potted-ball tube for a count of the balls it
    // holds, under the tube's foot.
    Image& extra = panel(root, "PoedBalsExtra", kCentre, {0, 0}, {112, 52}, kBar, 26);
    if (Animator* tube = controller.ballpots.get())
        pin(extra.gameObject(), tube->gameObject().transform().find("Channel"), kBelowTheTube);
    Image& potted =
        panel(extra.gameObject(), "Ball", kCentre, {-30, 0}, {30, 30}, art::ballColor(3), 15);
    picture(potted.gameObject(), "Shine", once(art::ballHighlight), kCentre, {0, 0}, {30, 30});
    Text& pottedCount =
        label(extra.gameObject(), "Potted", "", kCentre, {16, 1}, {70, 44}, 24, kText, true);
    view.potted = Ref<Text>(&pottedCount);

    // The first-run hints ride on the tutorial table, so they only run in that game.
    GameObject& aimHint =
        hint(root, "HintAim", once(aimHintPicture), "HintAim", {0.5f, 0.f}, {0, 70});
    GameObject& shootHint =
        hint(root, "HintPower", once(shootHintPicture), "HintPower", kCentre, {0, 0});
    Vec3 besideTheBar = kBesideThePowerBar;
    if (leftHanded) besideTheBar.x = -besideTheBar.x;
    pin(shootHint, controller.shotPowerObject.get(), besideTheBar);
    if (GameObject* tutorialTable = controller.tutorialtable.get()) {
        auto& hints = tutorialTable->AddComponent<tutorialAn>();
        hints.tutorial1 = Ref<GameObject>(&aimHint);
        hints.tutorial2 = Ref<GameObject>(&shootHint);
        hints.lineRend = Ref<GameObject>(GameObject::Find("TargetLine"));
    }

    controller.RemainingLifeTxt = Ref<Text>(&lives);
    controller.heartBeating = Ref<GameObject>(&beating);
    controller.heartBroken = Ref<GameObject>(&broken.gameObject());
    controller.pausebtn = Ref<Animator>(&pauseAnim);
    controller.accuracy = Ref<Animator>(&accuracyAnim);
    controller.LevelPausePanel = Ref<GameObject>(&pausePanel);
    controller.levelComptext = Ref<GameObject>(&complete);
    controller.levelfailtxt = Ref<GameObject>(&failed);
    controller.CustomAdPanel = Ref<GameObject>(&ad);
    controller.poedBalsExtra = Ref<GameObject>(&extra.gameObject());
    controller.customAdUrl = kCustomAdUrl;
    controller.messageBubble = Ref<Animator>(&bubbleAnim);
    controller.messageBubbleText = Ref<Text>(&bubbleText);
    if (GameObject* cueBall = controller.cueController.get())
        if (auto* cc = cueBall->GetComponent<CueController>())
            cc->prizeText = Ref<GameObject>(&prize.gameObject());
}
