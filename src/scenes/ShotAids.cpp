#include "scenes/ShotAids.h"

#include <memory>
#include <string>

#include "controls/CircleLineRenderer.h"
#include "controls/CueSpinBackgroundController.h"
#include "controls/CueSpinShow.h"
#include "controls/FakeShadowController.h"
#include "controls/SpinController.h"
#include "controls/lockHandRotation.h"
#include "controls/offsetRotate.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/physics/ClothContact.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderers.h"
#include "match/CueController.h"
#include "match/SpawnBallsScript.h"
#include "scenes/Tables.h"
#include "scenes/art/balls.h"
#include "scenes/art/hud.h"
#include "scenes/art/sounds.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace {

/// The controls' collision shapes live on a layer of their own, which neither the aim cast
/// nor the balls' sweeps look at.
constexpr int kControlsLayer = 5;

// The column right of the table, where the thumb that aims also reaches: the spin icon at
// the top, the fine-aim strip below it. It stands clear of the potted-ball tube beside the
// widest tables' right rail.
constexpr float kColumnX = 6.94f;
constexpr Vec3 kSpinIconAt{kColumnX, 2.36f, -1.f};
constexpr float kSpinIconRadius = 0.42f;
constexpr Vec3 kStripAt{kColumnX, -1.f, -1.f};
constexpr Vec2 kStripSize{0.55f, 4.4f};

/// The large ball of the open selector, over the right half of the table. The marker's disc
/// (radius 1.65) stays inside the picture.
constexpr Vec3 kBigBallAt{3.9f, -0.63f, -4.f};
constexpr float kBigBallRadius = 2.05f;
constexpr float kMarkerDepth = -0.04f;  ///< in front of the ball: the marker sits at z -4.04
constexpr float kMarkerSize = 0.55f;
constexpr float kBackdropAlpha = 0.62f;
constexpr float kFadeSeconds = 0.2f;

/// The small icons draw the large ball's picture at this fraction of its size, so that their
/// dot moves in the same local units as the marker does in the scene.
constexpr float kSpinIconScale = kSpinIconRadius / kBigBallRadius;
constexpr float kReminderScale = 0.13f / kBigBallRadius;
/// On the cue stick, a little behind its tip (the stick's own axes: its tip is toward +x).
constexpr Vec3 kReminderOnStick{1.67f, 0, -0.05f};

GameObject& object(const std::string& name, GameObject* parent, Vec3 at) {
    GameObject& g = GameObject::Create(name, parent);
    g.transform().localPosition = at;
    return g;
}

SpriteRenderer& sprite(GameObject& g, std::shared_ptr<Texture> picture, Vec2 size,
                       const std::string& layer, int order, Color color = Color::white()) {
    auto& s = g.AddComponent<SpriteRenderer>();
    s.sprite = std::move(picture);
    s.size = size;
    s.sortingLayerName = layer;
    s.sortingOrder = order;
    s.color = color;
    return s;
}

/// Pictures made once for the run.
struct Pictures {
    std::shared_ptr<Texture> spinBall, dot, shadow, strip, channel;
    std::shared_ptr<AudioClip> tick;

    static const Pictures& get() {
        static const Pictures pictures = [] {
            Pictures p;
            p.spinBall = art::spinBallIcon();
            p.dot = art::roundedPanel(64, 64, 32, Color::rgb255(226, 38, 44));
            p.shadow = art::ballShadow();
            p.strip = art::aimStrip();
            p.channel = art::roundedPanel(64, 512, 24, Color(0.04f, 0.05f, 0.07f, 0.9f));
            p.tick = art::clockTick();
            return p;
        }();
        return pictures;
    }
};

// Balls ------------------------------------------------------------------------------

/// The shadow picture fades from its middle outward, so it is drawn two and a half times the
/// ball's size: the ball covers the darkest part and a soft rim shows round it, a little wider
/// on the side away from the table's centre.
GameObject& ballShadow() {
    GameObject& g = GameObject::Create("BallShadow");
    sprite(g, Pictures::get().shadow, {5 * kBallRadius, 5 * kBallRadius}, "Table", 20);
    return g;
}

void addBallAids(GameObject& ball) {
    ball.AddComponent<ClothContact>();
    ball.AddComponent<FakeShadowController>(ballShadow);
}

void addTableCentres(GameControllerScript& controller) {
    auto mark = [](const Ref<GameObject>& table) {
        if (GameObject* root = table.get()) object("Table", root, {});
    };
    for (const auto& table : controller.tables) mark(table);
    mark(controller.tutorialtable);
}

// Spin selector ----------------------------------------------------------------------

AnimationTrack track(const std::string& path, AnimationTrack::Property property,
                     std::vector<AnimationTrack::Key> keys) {
    AnimationTrack t;
    t.path = path;
    t.property = property;
    t.keys = std::move(keys);
    return t;
}

AnimationTrack alpha(const std::string& path, float from, float to) {
    return track(path, AnimationTrack::Property::Alpha,
                 {{0, Color(from, 0, 0)}, {kFadeSeconds, Color(to, 0, 0)}});
}

/// The object shown from `from` seconds on, or hidden from then (0: at once).
AnimationTrack shownFrom(float from, bool on) {
    const Color before(on ? 0.f : 1.f, 0, 0), after(on ? 1.f : 0.f, 0, 0);
    if (from <= 0) return track("", AnimationTrack::Property::Active, {{0, after}});
    return track("", AnimationTrack::Property::Active,
                 {{0, before}, {from * 0.99f, before}, {from, after}});
}

AnimationClip clip(std::vector<AnimationTrack> tracks, float length = kFadeSeconds) {
    AnimationClip c;
    c.length = length;
    c.tracks = std::move(tracks);
    return c;
}

/// A small cue-ball picture with a dot on it, drawn in the large ball's units (4.1 across)
/// and shrunk by `scale`. Returns the dot.
GameObject& spinIcon(GameObject& icon, float scale, const std::string& layer, int order) {
    const Pictures& p = Pictures::get();
    icon.transform().localScale = {scale, scale, scale};
    sprite(icon, p.spinBall, {2 * kBigBallRadius, 2 * kBigBallRadius}, layer, order);
    GameObject& dot = object("SpinDot", &icon, {0, 0, -0.01f});
    sprite(dot, p.dot, {kMarkerSize, kMarkerSize}, layer, order + 1);
    return dot;
}

struct SpinSelector {
    GameObject* big;
    GameObject* dot;
};

/// `at` for the right hand, moved where the player's layout puts it.
Vec3 placed(Vec3 at, const std::function<float(float)>& placeX) {
    return {placeX(at.x), at.y, at.z};
}

SpinSelector buildSpinSelector(CueController* cue, const std::function<float(float)>& placeX) {
    const Pictures& p = Pictures::get();

    GameObject& big = object("cueSpinBallBig", nullptr, placed(kBigBallAt, placeX));
    big.setLayer(kControlsLayer);
    sprite(big, p.spinBall, {2 * kBigBallRadius, 2 * kBigBallRadius}, "Controls", 101);
    auto& ballShape = big.AddComponent<SphereCollider>();
    ballShape.radius = kBigBallRadius;
    ballShape.isTrigger = true;

    GameObject& marker = object("SpinMarker", &big, {0, 0, kMarkerDepth});
    sprite(marker, p.dot, {kMarkerSize, kMarkerSize}, "Controls", 102);

    // The backdrop darkens the whole screen behind the ball and takes the presses around it.
    GameObject& backdrop = object("SpinBackdrop", &big, {0, 0, 0.2f});
    backdrop.setLayer(kControlsLayer);
    sprite(backdrop, nullptr, {60, 40}, "Controls", 100, Color(0, 0, 0, kBackdropAlpha));
    auto& cover = backdrop.AddComponent<BoxCollider>();
    cover.size = {60, 40, 0.1f};
    cover.isTrigger = true;
    backdrop.AddComponent<CueSpinBackgroundController>();
    backdrop.AddComponent<Animator>().addState("ChangeAlphaBackwards",
                                               clip({alpha("", kBackdropAlpha, 0)}));

    auto& animator = big.AddComponent<Animator>();
    animator.addState("CueSpinHidden", clip({shownFrom(0, false)}, 0));
    animator.addState("CueSpinFade",
                      clip({shownFrom(0, true), alpha("", 0, 1), alpha("SpinMarker", 0, 1),
                            alpha("SpinBackdrop", 0, kBackdropAlpha)}));
    animator.addState("CueSpinFadeOut", clip({shownFrom(kFadeSeconds, false), alpha("", 1, 0),
                                              alpha("SpinMarker", 1, 0)}));
    animator.setDefaultState("CueSpinHidden");

    GameObject& icon = object("CueSpinIcon", nullptr, placed(kSpinIconAt, placeX));
    icon.setLayer(kControlsLayer);
    GameObject& dot = spinIcon(icon, kSpinIconScale, "Controls", 4);
    auto& iconShape = icon.AddComponent<SphereCollider>();
    iconShape.radius = kBigBallRadius;  // scaled with the icon
    iconShape.isTrigger = true;
    auto& show = icon.AddComponent<CueSpinShow>();
    show.bigCueSpin = &big;
    show.blackRect = &backdrop;

    auto& selector = big.AddComponent<SpinController>();
    selector.circle1 = &marker;
    selector.circle2 = &dot;
    selector.blackRect = &backdrop;
    if (cue) cue->cueSpinObject = &big;
    return {&big, &dot};
}

/// The spin shown by the cue while aiming: the small icon's dot, copied onto a picture that
/// rides on the stick (drawn back with it) and stays upright as the cue turns.
class SpinReminder : public Behaviour {
public:
    Ref<GameObject> source;  ///< the small icon's dot
    Ref<GameObject> dot;
    Ref<SpriteRenderer> stick;  ///< the stick's picture
    Ref<CueController> cue;

    void Update() override {
        GameObject* to = dot.get();
        if (!to) return;
        // It is part of the stick: hidden whenever the stick is, and with the aim while the
        // balls roll.
        const SpriteRenderer* stickPicture = stick.get();
        const CueController* c = cue.get();
        const bool shown = stickPicture && stickPicture->enabled() &&
                           stickPicture->gameObject().activeInHierarchy() && c &&
                           !c->ballsInMovement;
        if (auto* picture = gameObject().GetComponent<SpriteRenderer>()) picture->setEnabled(shown);
        if (auto* picture = to->GetComponent<SpriteRenderer>()) picture->setEnabled(shown);
        if (GameObject* from = source.get())
            to->transform().localPosition = from->transform().localPosition;
    }
};

void buildSpinReminder(CueController* cue, GameObject& iconDot) {
    GameObject* pivot = cue ? cue->cue.get() : nullptr;
    GameObject* stick = pivot ? pivot->transform().find("CueStick") : nullptr;
    if (!stick) return;
    GameObject& reminder = object("CueSpinReminder", stick, kReminderOnStick);
    reminder.AddComponent<lockHandRotation>();
    GameObject& dot = spinIcon(reminder, kReminderScale, "Cue", 2);
    auto& mirror = reminder.AddComponent<SpinReminder>();
    mirror.source = &iconDot;
    mirror.dot = &dot;
    mirror.stick = stick->GetComponent<SpriteRenderer>();
    mirror.cue = cue;
}

// Aiming aids ------------------------------------------------------------------------

void buildFineAimStrip(const std::function<float(float)>& placeX) {
    const Pictures& p = Pictures::get();
    GameObject& strip = object("FineAimStrip", nullptr, placed(kStripAt, placeX));
    strip.setLayer(kControlsLayer);
    sprite(strip, p.channel, {kStripSize.x + 0.16f, kStripSize.y + 0.16f}, "Controls", 0);
    GameObject& wheel = object("Wheel", &strip, {0, 0, -0.01f});
    wheel.setLayer(kControlsLayer);
    auto& quad = wheel.AddComponent<MeshRenderer>();
    quad.shape = MeshRenderer::Shape::Quad;
    quad.size = kStripSize;
    quad.material->mainTexture = p.strip;
    // The ribs keep the picture's proportions: 64 x 256 pixels per repeat.
    quad.material->mainTextureScale = {1, kStripSize.y / (kStripSize.x * 4)};
    quad.sortingLayerName = "Controls";
    quad.sortingOrder = 1;
    auto& shape = wheel.AddComponent<BoxCollider>();
    shape.size = {kStripSize.x + 0.2f, kStripSize.y, 0.2f};
    shape.isTrigger = true;
    auto& tick = wheel.AddComponent<AudioSource>();
    tick.clip = p.tick;
    tick.volume = 0.35f;
    wheel.AddComponent<offsetRotate>();
}

void buildGhostRing(GameControllerScript& controller) {
    GameObject* lines = controller.targetLines.get();
    GameObject* ghost = lines ? lines->transform().find("Circle") : nullptr;
    auto* ring = ghost ? ghost->GetComponentInChildren<LineRenderer>() : nullptr;
    if (ring) ring->gameObject().AddComponent<CircleLineRenderer>();
}

}  // namespace

void buildShotAids(GameControllerScript& controller, SpawnBallsScript& rack,
                   const std::function<float(float)>& placeX) {
    addTableCentres(controller);
    if (GameObject* white = controller.White_Ball.get()) addBallAids(*white);
    if (Prefab plain = rack.ballTemplate)
        rack.ballTemplate = [plain]() -> GameObject& {
            GameObject& ball = plain();
            addBallAids(ball);
            return ball;
        };

    GameObject* white = controller.cueController.get();
    CueController* cue = white ? white->GetComponent<CueController>() : nullptr;
    const SpinSelector selector = buildSpinSelector(cue, placeX);
    buildSpinReminder(cue, *selector.dot);
    buildFineAimStrip(placeX);
    buildGhostRing(controller);
}
