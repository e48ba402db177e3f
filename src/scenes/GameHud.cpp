#include "scenes/GameHud.h"

#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "match/CueController.h"
#include "match/StaticStrings.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace {

/// The store page of the app the cross-promotion panel advertises.
constexpr const char* kCustomAdUrl =
    "https://play.google.com/store/apps/details?id=com.cushion.more";

const Color kPanel = Color::rgb255(16, 24, 32, 210);
const Color kPanelEdge = Color::rgb255(255, 255, 255, 40);
const Color kAccent = Color::rgb255(255, 196, 64);
const Color kTextMain = Color::rgb255(245, 245, 240);
const Color kTextDim = Color::rgb255(190, 200, 205);
const Color kHeart = Color::rgb255(235, 64, 80);

/// A UI element under `parent`, placed by anchor, pivot, offset and size (canvas pixels).
RectTransform& element(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 offset,
                       Vec2 size) {
    GameObject& g = GameObject::Create(name, &parent);
    auto& rect = g.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = anchor;
    rect.pivot = {0.5f, 0.5f};
    rect.anchoredPosition = offset;
    rect.sizeDelta = size;
    return rect;
}

Image& panel(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
             Color color = kPanel, float radius = 18.f) {
    auto& image = element(parent, name, anchor, offset, size).gameObject().AddComponent<Image>();
    image.color = color;
    image.cornerRadius = radius;
    image.raycastTarget = false;
    return image;
}

Text& label(GameObject& parent, const std::string& name, const std::string& text, Vec2 anchor,
            Vec2 offset, Vec2 size, int fontSize, Color color = kTextMain, bool bold = false) {
    auto& t = element(parent, name, anchor, offset, size).gameObject().AddComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.bold = bold;
    return t;
}

GameObject& button(GameObject& parent, const std::string& name, const std::string& caption,
                   Vec2 offset, Vec2 size, Color color, std::function<void()> onClick) {
    Image& back = panel(parent, name, {0.5f, 0.5f}, offset, size, color, size.y * 0.5f);
    back.raycastTarget = true;
    auto& b = back.gameObject().AddComponent<Button>();
    b.addListener(std::move(onClick));
    label(back.gameObject(), "Caption", caption, {0.5f, 0.5f}, {0, 0}, size, 26, kTextMain, true);
    return back.gameObject();
}

/// A clip that fades the graphics at `paths` (relative to the animator's object, "" for
/// itself) from one alpha to another.
AnimationClip fade(const std::vector<std::string>& paths, float from, float to, float length) {
    AnimationClip clip;
    clip.length = length;
    for (const auto& path : paths) {
        AnimationTrack track;
        track.path = path;
        track.property = AnimationTrack::Property::Alpha;
        track.keys = {{0, Color(from, 0, 0)}, {length, Color(to, 0, 0)}};
        clip.tracks.push_back(track);
    }
    return clip;
}

/// The slide-away / come-back pair of a HUD widget: it fades out and then stops taking the
/// pointer, or comes back and fades in.
Animator& outAndBack(GameObject& widget, const std::vector<std::string>& paths,
                     const std::string& out, const std::string& back) {
    auto& animator = widget.AddComponent<Animator>();
    AnimationClip away = fade(paths, 1.f, 0.f, 0.25f);
    AnimationClip again = fade(paths, 0.f, 1.f, 0.25f);
    AnimationTrack active;
    active.property = AnimationTrack::Property::Active;
    active.keys = {{0, Color(1, 0, 0)}, {0.25f, Color(0, 0, 0)}};
    away.tracks.push_back(active);
    active.keys = {{0, Color(1, 0, 0)}};
    again.tracks.push_back(active);
    animator.addState(out, away);
    animator.addState(back, again);
    return animator;
}

/// One side's card: the turn clock (a radial ring) around an avatar disc, and the name.
void playerCard(GameObject& bar, int side, const std::string& name) {
    const bool left = side == 1;
    const float x = left ? -300.f : 300.f;
    Image& ring = panel(bar, "AvatarClock" + std::to_string(side), {0.5f, 0.5f}, {x, 0}, {64, 64},
                        kAccent, 32.f);
    ring.type = Image::Type::Filled;
    ring.fillAmount = 1.f;
    panel(ring.gameObject(), "Avatar", {0.5f, 0.5f}, {0, 0}, {52, 52},
          left ? Color::rgb255(60, 130, 220) : Color::rgb255(220, 90, 70), 26.f);
    label(ring.gameObject(), "Initial", std::to_string(side), {0.5f, 0.5f}, {0, 0}, {52, 52}, 28,
          kTextMain, true);
    label(bar, "Name" + std::to_string(side), name, {0.5f, 0.5f}, {left ? -190.f : 190.f, 0},
          {150, 40}, 24, kTextMain, true)
        .alignment = left ? Text::Align::Left : Text::Align::Right;
}

/// A modal panel: a dim backdrop that takes the pointer, a card, a title and its buttons.
GameObject& modal(GameObject& canvas, const std::string& name, const std::string& title,
                  const std::string& subtitle) {
    Image& dim = panel(canvas, name, {0.5f, 0.5f}, {0, 0}, {0, 0}, Color(0, 0, 0, 0.55f), 0);
    dim.gameObject().GetComponent<RectTransform>()->stretch();
    dim.raycastTarget = true;
    Image& card = panel(dim.gameObject(), "Card", {0.5f, 0.5f}, {0, 0}, {440, 400});
    label(card.gameObject(), "Title", title, {0.5f, 1.f}, {0, -50}, {400, 50}, 38, kAccent, true);
    label(card.gameObject(), "Subtitle", subtitle, {0.5f, 1.f}, {0, -95}, {400, 36}, 22, kTextDim);
    dim.gameObject().SetActive(false);
    return dim.gameObject();
}

}  // namespace

void buildGameHud(GameControllerScript& controller) {
    Ref<GameControllerScript> gc(&controller);
    auto call = [gc](void (GameControllerScript::*method)()) {
        return [gc, method] {
            if (GameControllerScript* c = gc.get()) (c->*method)();
        };
    };

    GameObject& root = GameObject::Create("MatchHud");
    auto& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = 10;
    root.AddComponent<RectTransform>().stretch();

    // Top bar: the two sides with their turn clocks, the lives in the middle.
    Image& bar = panel(root, "MatchBar", {0.5f, 1.f}, {0, -52}, {720, 80});
    playerCard(bar.gameObject(), 1, StaticStrings::offlineModePlayer1Name);
    playerCard(bar.gameObject(), 2, StaticStrings::offlineModePlayer2Name);

    GameObject& lives =
        element(bar.gameObject(), "Lives", {0.5f, 0.5f}, {0, 6}, {160, 50}).gameObject();
    Image& beating = panel(lives, "HeartBeating", {0.5f, 0.5f}, {-30, 0}, {40, 40}, kHeart, 20);
    Image& broken = panel(lives, "HeartBroken", {0.5f, 0.5f}, {-30, 0}, {40, 40},
                          Color::rgb255(120, 60, 70), 20);
    Text& count =
        label(lives, "LivesCount", "0", {0.5f, 0.5f}, {28, 0}, {70, 44}, 34, kTextMain, true);
    Text& prize = label(bar.gameObject(), "PrizeText", "Practice", {0.5f, 0.f}, {0, 14}, {200, 22},
                        16, kTextDim);

    // Pause button, top left.
    Image& pause = panel(root, "PauseButton", {0.f, 1.f}, {52, -52}, {64, 64}, kPanel, 32);
    pause.raycastTarget = true;
    pause.gameObject().AddComponent<Button>().addListener(
        call(&GameControllerScript::OnPaueBtnClic));
    label(pause.gameObject(), "Icon", "II", {0.5f, 0.5f}, {0, 0}, {64, 64}, 28, kTextMain, true);
    Animator& pauseAnim =
        outAndBack(pause.gameObject(), {"", "Icon"}, "pausebtnAnim", "pausebtnanimOf");

    // Accuracy widget, top right.
    Image& accuracy = panel(root, "Accuracy", {1.f, 1.f}, {-92, -52}, {144, 64});
    label(accuracy.gameObject(), "Caption", "Aim", {0.5f, 0.5f}, {0, 0}, {140, 60}, 22, kTextDim);
    Animator& accuracyAnim =
        outAndBack(accuracy.gameObject(), {"", "Caption"}, "accuracyAnim", "AccuracyBackAnim");

    // The message bubble under the top bar, transparent until a message comes (it stays
    // active: the controller finds it by name).
    Image& bubble = panel(root, "MessageBubble", {0.5f, 1.f}, {0, -130}, {560, 56},
                          Color::rgb255(250, 250, 245, 235), 28);
    Text& bubbleText = label(bubble.gameObject(), "BubbleText", "", {0.5f, 0.5f}, {0, 0}, {540, 50},
                             26, Color::rgb255(30, 34, 40), true);
    auto& bubbleAnim = bubble.gameObject().AddComponent<Animator>();
    bubbleAnim.addState("ShowBubble", fade({"", "BubbleText"}, 0.f, 1.f, 0.2f));
    bubbleAnim.addState("HideBubble", fade({"", "BubbleText"}, 1.f, 0.f, 0.3f));
    bubble.color.a = 0;
    bubbleText.color.a = 0;

    // Result and pause panels.
    GameObject& pausePanel = modal(root, "PausePanel", "Paused", "The table keeps rolling");
    GameObject& pauseCard = *pausePanel.transform().find("Card");
    button(pauseCard, "Resume", "Resume", {0, 20}, {280, 64}, Color::rgb255(40, 160, 90),
           call(&GameControllerScript::OnResumeBtnClic));
    button(pauseCard, "Restart", "Restart", {0, -60}, {280, 64}, Color::rgb255(60, 110, 190),
           call(&GameControllerScript::OnRestartClick));
    button(pauseCard, "Home", "Home", {0, -140}, {280, 64}, Color::rgb255(90, 96, 104),
           call(&GameControllerScript::OnHomeBtnClick));

    GameObject& completePanel = modal(root, "LevelCompletePanel", "Level Complete", "Rack cleared");
    GameObject& completeCard = *completePanel.transform().find("Card");
    button(completeCard, "Next", "Next", {0, 20}, {280, 64}, Color::rgb255(40, 160, 90),
           call(&GameControllerScript::OnNextBtnClick));
    button(completeCard, "Restart", "Restart", {0, -60}, {280, 64}, Color::rgb255(60, 110, 190),
           call(&GameControllerScript::OnRestartClick));
    button(completeCard, "Home", "Home", {0, -140}, {280, 64}, Color::rgb255(90, 96, 104),
           call(&GameControllerScript::OnHomeBtnClick));

    GameObject& failPanel = modal(root, "LevelFailedPanel", "Level Failed", "No lives left");
    GameObject& failCard = *failPanel.transform().find("Card");
    button(failCard, "Restart", "Try again", {0, 0}, {280, 64}, Color::rgb255(40, 160, 90),
           call(&GameControllerScript::OnRestartClick));
    button(failCard, "Home", "Home", {0, -90}, {280, 64}, Color::rgb255(90, 96, 104),
           call(&GameControllerScript::OnHomeBtnClick));

    GameObject& adPanel = modal(root, "CustomAdPanel", "More Games", "Another game from us");
    GameObject& adCard = *adPanel.transform().find("Card");
    button(adCard, "Get", "Get it", {0, 0}, {280, 64}, Color::rgb255(40, 160, 90),
           call(&GameControllerScript::OnCustomAdLink));
    Ref<GameObject> adRef(&adPanel);
    button(adCard, "Close", "Close", {0, -90}, {280, 64}, Color::rgb255(90, 96, 104), [adRef] {
        if (GameObject* p = adRef.get()) p->SetActive(false);
    });

    // The extra potted-ball display of the narrow tables.
    Image& extra = panel(root, "PotedBallsExtra", {1.f, 0.5f}, {-60, 0}, {72, 360});
    extra.gameObject().SetActive(false);

    controller.RemainingLifeTxt = Ref<Text>(&count);
    controller.heartBeating = Ref<GameObject>(&beating.gameObject());
    controller.heartBroken = Ref<GameObject>(&broken.gameObject());
    controller.pausebtn = Ref<Animator>(&pauseAnim);
    controller.accuracy = Ref<Animator>(&accuracyAnim);
    controller.LevelPausePanel = Ref<GameObject>(&pausePanel);
    controller.levelComptext = Ref<GameObject>(&completePanel);
    controller.levelfailtxt = Ref<GameObject>(&failPanel);
    controller.CustomAdPanel = Ref<GameObject>(&adPanel);
    controller.poedBalsExtra = Ref<GameObject>(&extra.gameObject());
    controller.customAdUrl = kCustomAdUrl;
    controller.messageBubble = Ref<Animator>(&bubbleAnim);
    controller.messageBubbleText = Ref<Text>(&bubbleText);
    (void)prize;
    if (GameObject* cueBall = controller.cueController.get())
        if (auto* cc = cueBall->GetComponent<CueController>())
            cc->prizeText = Ref<GameObject>(&prize.gameObject());
}
