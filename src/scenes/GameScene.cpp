#include "scenes/GameScene.h"

#include <cmath>
#include <vector>

#include "bridge/ADManager.h"
#include "controls/ShotPowerScript.h"
#include "engine/anim/Animator.h"
#include "engine/app/Runtime.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/CameraFit.h"
#include "engine/render/Renderers.h"
#include "engine/scene/SceneManager.h"
#include "match/CueController.h"
#include "match/DontGoThroughtThings.h"
#include "match/GlobalGameHandler.h"
#include "match/LockZPosition.h"
#include "match/SpawnBallsScript.h"
#include "match/TimeBody.h"
#include "match/ballhide.h"
#include "match/placementLimits.h"
#include "progress/SavedProgress.h"
#include "scenes/GameHud.h"
#include "scenes/ShotAids.h"
#include "scenes/TableObjects.h"
#include "scenes/Tables.h"
#include "scenes/art/balls.h"
#include "scenes/art/cues.h"
#include "scenes/art/hud.h"
#include "scenes/art/icons.h"
#include "scenes/art/once.h"
#include "scenes/art/sounds.h"
#include "scenes/onlineHud.h"
#include "screen/GameControllerScript.h"
#include "screen/OnlineMatch.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;

// The view: the widest table (1, its rails included) between the power bar on the left and
// the spin icon and fine-aim strip on the right, with room above for the match bar. It fills
// the height of a 16:9 screen and the width of a narrower one.
constexpr Vec2 kViewCentre{-0.29f, -0.15f};
constexpr Vec2 kViewSize{15.5f, 8.6f};

// A left-handed player has the shot controls the other way round: the power bar under the
// right thumb, the spin ball and the fine-aim strip under the left. That layout, the view
// with it, is the mirror image of this one about the widest table's middle (table 1's
// playing area runs from -5.17 to 5.20), except that the bar stands beyond the strip of the
// potted-ball tube, which keeps to the right rail.
constexpr float kMirrorX = 0.02f;
constexpr float kCameraDepth = -10.f;

/// Gravity points into the table. Balls in play never feel it (their depth is frozen); it
/// drops potted balls into their pocket and rolls them down the potted-ball tube.
constexpr Vec3 kGravity{0, 0, 30.f};

/// Pointer movement per reference pixel, in degrees before the aiming step's speed factor
/// (15 times the pointer's travel in scene units per 1/30 s, between 0.075 and 6). A drag
/// of 160 pixels turns the cue by about 8 degrees over 2 s, 15 over 1 s and 96 over 0.15 s
/// or less, and 1 degree per 100 pixels on the fine-aim strip: slow drags aim finely, fast
/// ones swing the cue round.
constexpr float kAxisScale = 0.1f;

// Balls: a full-power strike (impulse 1.55) starts the cue ball at 39 units/s. The cloth
// under every ball slows it (ClothContact): sliding until it rolls, then rolling resistance,
// so a ball rolls as far as the square of its speed. A full-power shot runs about three
// lengths of the big table with the speed its cushions take, a strength-5 shot about a tenth
// of one, and a broken rack settles within a few seconds. No drag of their own: a drag
// would make rolls grow only with the speed, and turning drag would eat the spin that draw,
// follow and side need.
constexpr float kBallMass = 0.04f;
constexpr float kBallDrag = 0.f;
constexpr float kBallAngularDrag = 0.f;
constexpr int kObjectBallCount = 15;

/// The potted-ball tube, beside the right rail: balls enter at its top (the widget's entry
/// point), roll down its glass floor, tilted into the table, and stop at its foot.
constexpr float kTubeTilt = 8.f * kPi / 180.f;
constexpr float kTubeLength = 4.35f;
constexpr float kTubeAboveEntry = 0.15f;
constexpr float kPottedRadius = kBallRadius * 0.33f;

constexpr float kLineDepth = -3.f;
constexpr float kCueDepth = -2.f;

/// Where a control laid out for the right hand at `x` stands for the player's hand.
float forHand(float x, bool leftHanded) { return leftHanded ? 2 * kMirrorX - x : x; }

GameObject& object(const std::string& name, GameObject* parent = nullptr, Vec3 at = {}) {
    GameObject& g = GameObject::Create(name, parent);
    g.transform().localPosition = at;
    return g;
}

SpriteRenderer& sprite(GameObject& g, std::shared_ptr<Texture> picture, Vec2 size,
                       const std::string& layer, int order = 0, Color color = Color::white()) {
    auto& s = g.AddComponent<SpriteRenderer>();
    s.sprite = std::move(picture);
    s.size = size;
    s.sortingLayerName = layer;
    s.sortingOrder = order;
    s.color = color;
    return s;
}

AudioSource& sound(GameObject& g, std::shared_ptr<AudioClip> clip, bool loop = false) {
    auto& s = g.AddComponent<AudioSource>();
    s.clip = std::move(clip);
    s.loop = loop;
    return s;
}

/// A sound synthesized on a worker thread while the scene is built and first drawn.
std::shared_ptr<AudioClip> soundLater(const char* name, std::shared_ptr<AudioClip> (*make)()) {
    return AudioClip::later(name, art::kSoundRate, [make] { return std::move(make()->samples); });
}

/// Pictures and sounds, made once for the run.
struct Assets {
    std::vector<std::shared_ptr<Texture>> cues;
    std::shared_ptr<Texture> highlight, powerBar, knob, glow, tube, hand, panel, channel;
    std::shared_ptr<AudioClip> click, thump, drop, roll, strike, chime, tick;
    std::vector<std::shared_ptr<Material>> line3;

    static const Assets& get() {
        static const Assets assets = [] {
            Assets a;
            for (int i = 0; i < art::cueCount(); ++i) a.cues.push_back(art::cueTexture(i));
            a.highlight = art::once(art::ballHighlight);
            a.powerBar = art::powerBarTexture();
            a.knob = art::powerKnob();
            a.glow = art::glow();
            a.tube = art::tubeTexture();
            a.hand = art::handIcon();
            a.panel = art::roundedPanel(256, 256, 24, Color(1, 1, 1, 0.25f));
            a.channel = art::roundedPanel(64, 512, 30, Color(0.04f, 0.05f, 0.07f, 0.9f));
            a.click = soundLater("ballClick", art::ballClick);
            a.thump = soundLater("cushionThump", art::cushionThump);
            a.drop = soundLater("pocketDrop", art::pocketDrop);
            a.roll = soundLater("tubeRoll", art::tubeRoll);
            a.strike = soundLater("cueStrike", art::cueStrike);
            a.chime = soundLater("turnChime", art::turnChime);
            a.tick = soundLater("clockTick", art::clockTick);
            for (int n = 1; n <= kObjectBallCount; ++n) {
                auto m = std::make_shared<Material>();
                m->name = "line" + std::to_string(n);
                m->color = art::pathLineColor(n);
                a.line3.push_back(m);
            }
            return a;
        }();
        return assets;
    }
};

/// The pictures of one ball set, 0 the cue ball and 1 to 15, made the first time a match
/// shows that set and kept for the run. Each is painted when first drawn, at the full size
/// halved as often as still leaves a texel for every pixel round the ball on screen (what
/// the renderer would otherwise halve it to), and again, larger, if the balls grow.
const std::vector<std::shared_ptr<Texture>>& ballPictures(art::BallSet set) {
    static std::vector<std::shared_ptr<Texture>> sets[2];
    auto& pictures = sets[set == art::BallSet::colourBlind ? 1 : 0];
    if (pictures.empty())
        for (int n = 0; n <= kObjectBallCount; ++n)
            pictures.push_back(Texture::atShownSize(
                (set == art::BallSet::colourBlind ? "colourBlindBall" : "ball") + std::to_string(n),
                art::kBallTextureWidth, art::kBallTextureHeight,
                [n, set](Texture& picture, float shownWidth, float) {
                    int width = art::kBallTextureWidth;
                    while (width > 8 && width / 2 >= shownWidth) width /= 2;
                    auto painted = art::ballTexture(n, set, width);
                    picture.width = painted->width;
                    picture.height = painted->height;
                    picture.pixels = std::move(painted->pixels);
                }));
    return pictures;
}

/// The sound emitters every ball carries, in the order the ball behaviour plays them.
void ballSounds(GameObject& ball, const Assets& assets) {
    sound(ball, assets.click);
    sound(ball, assets.drop);
    sound(ball, assets.thump);
    sound(ball, assets.roll);
}

/// The physics and look every ball shares; the behaviours come after, once these exist.
void ballBody(GameObject& ball, std::shared_ptr<Texture> picture, const Assets& assets) {
    auto& shape = ball.AddComponent<SphereCollider>();
    shape.radius = kBallRadius;
    shape.setMaterial(TableMaterials::get().ball);
    auto& body = ball.AddComponent<Rigidbody>();
    body.setMass(kBallMass);
    body.drag = kBallDrag;
    body.angularDrag = kBallAngularDrag;
    body.setConstraints(FreezePositionZ);
    auto& mesh = ball.AddComponent<MeshRenderer>();
    mesh.shape = MeshRenderer::Shape::Sphere;
    mesh.radius = kBallRadius;
    mesh.material->mainTexture = std::move(picture);
    mesh.overlay = assets.highlight;
}

/// What potted balls and their tube are made of: dead, and smooth, so that the balls slide
/// down and settle against each other instead of rolling on, rubbing, for ever.
std::shared_ptr<PhysicMaterial> pottedMaterial() {
    static const auto material = std::make_shared<PhysicMaterial>(PhysicMaterial{0, 0, 0});
    return material;
}

GameObject& objectBall() {
    const Assets& assets = Assets::get();
    GameObject& ball = GameObject::Create("Ball");
    ball.setLayer(sceneLayer::kObjectBall);
    ballBody(ball, nullptr, assets);
    ballSounds(ball, assets);
    auto& behaviour = ball.AddComponent<LockZPosition>();
    behaviour.material = pottedMaterial();
    return ball;
}

/// The table shown first in this scene, as the match controller will choose it: the level's
/// table, or the tutorial table before the first-run game has been played.
TableLayout chosenTable(const std::vector<TableLayout>& tables, const TableLayout& tutorial) {
    const int n = GlobalGameHandler::TableNumber;
    if (PlayerPrefs::GetInt("firsttime") == 0) return tutorial;
    return n >= 0 && n < int(tables.size()) ? tables[size_t(n)] : tutorial;
}

/// The cue: a pivot at the cue ball that turns about the table normal. The stick lies behind
/// the ball on the pivot's -x axis, tip first; `posDetector` marks that axis.
struct CueParts {
    GameObject* pivot;
    GameObject* stick;
    GameObject* detector;
    GameObject* drawBackTo;
};

CueParts buildCue(const Assets& assets, Vec2 ball, float aimDegrees) {
    constexpr float length = 4.8f, tipGap = 0.04f, drawBack = 2.0f;
    const float thickness = length * art::kCueTextureHeight / art::kCueTextureWidth;
    GameObject& pivot = object("Cue", nullptr, {ball.x, ball.y, kCueDepth});
    pivot.transform().localRotation = Quat::euler(0, 0, aimDegrees);
    const float stickCentre = -(kBallRadius + tipGap + length / 2);
    GameObject& stick = object("CueStick", &pivot, {stickCentre, 0, 0});
    sprite(stick, assets.cues.empty() ? nullptr : assets.cues[0], {length, thickness}, "Cue");
    GameObject& detector = object("PosDetector", &pivot, {-1, 0, 0});
    GameObject& drawBackTo = object("CueMainMoveTo", &pivot, {stickCentre - drawBack, 0, 0});
    return {&pivot, &stick, &detector, &drawBackTo};
}

/// The aiming graphics: the aim line, the ghost ball and the object ball's path.
GameObject& buildTargetLines() {
    GameObject& group = object("TargetLine");
    auto line = [&](const char* name, float width, Color color) -> LineRenderer& {
        GameObject& g = object(name, &group);
        auto& l = g.AddComponent<LineRenderer>();
        l.positions = {{0, 0, kLineDepth}, {0, 0, kLineDepth}};
        l.width = width;
        l.color = color;
        l.sortingLayerName = "Aim";
        return l;
    };
    // Both lines are light enough to stand out on every cloth, the brightest included.
    line("Line", 0.03f, Color(1, 1, 1, 0.9f));
    // The struck ball's path runs on the cloth, under the balls and over their shadows, so
    // it starts at the ball's edge and passes under whatever it stops against.
    LineRenderer& path = line("Line3", 0.035f, Color::white());
    path.sortingLayerName = "Table";
    path.sortingOrder = 30;

    GameObject& circle = object("Circle", &group, {0, 0, kLineDepth});
    GameObject& ring = object("Ring", &circle);
    auto& r = ring.AddComponent<LineRenderer>();
    constexpr int points = 40;
    for (int i = 0; i < points; ++i) {
        const float a = 2 * kPi * float(i) / points;
        r.positions.push_back({kBallRadius * std::cos(a), kBallRadius * std::sin(a), 0});
    }
    r.useWorldSpace = false;
    r.loop = true;
    r.width = 0.025f;
    r.color = Color(1, 1, 1, 0.9f);
    r.sortingLayerName = "Aim";
    return group;
}

AnimationClip slide(Vec3 from, Vec3 to, float seconds) {
    AnimationClip clip;
    clip.length = seconds;
    AnimationTrack track;
    track.property = AnimationTrack::Property::LocalPosition;
    track.keys = {{0, Color(from.x, from.y, from.z, 1)}, {seconds, Color(to.x, to.y, to.z, 1)}};
    clip.tracks.push_back(track);
    return clip;
}

/// The power bar at the left of the table (at the right for the left hand): a track, the knob
/// pulled down along it, the cue in use drawn beside it and a lamp under the knob that
/// brightens with the pull. It slides out away from the table.
ShotPowerScript& buildPowerBar(const Assets& assets, const CueParts& cue, GameObject*& knobPicture,
                               bool leftHanded) {
    constexpr float rightHandedX = -6.95f, slideOut = 2.35f;
    const float x = leftHanded ? forHand(rightHandedX, true) + kTubeStrip : rightHandedX;
    const float outward = leftHanded ? slideOut : -slideOut;
    const Vec3 rest{x, -0.6f, -1.f};
    const Vec3 away{x + outward, -0.6f, -1.f};
    constexpr float height = 4.7f, width = 0.62f;
    constexpr float knobRest = 2.0f, knobFullest = -1.95f;

    GameObject& bar = object("PowerBar", nullptr, rest);
    auto& box = bar.AddComponent<BoxCollider>();
    box.size = {1.1f, height + 0.3f, 0.2f};
    box.isTrigger = true;
    bar.setLayer(sceneLayer::kTrigger);
    GameObject& track = object("Track", &bar);
    sprite(track, assets.powerBar, {width, height}, "Controls", 0);
    GameObject& cueInUse = object("CueInUse", &bar, {0, 0, 0});
    cueInUse.transform().localRotation = Quat::euler(0, 0, 90);
    sprite(cueInUse, assets.cues.empty() ? nullptr : assets.cues[0],
           {height - 0.4f, (height - 0.4f) * art::kCueTextureHeight / art::kCueTextureWidth},
           "Controls", 1, Color(1, 1, 1, 0.55f));
    knobPicture = &cueInUse;

    GameObject& knob = object("Knob", &bar, {0, knobRest, -0.1f});
    sprite(knob, assets.knob, {0.9f, 0.45f}, "Controls", 3);
    GameObject& lamp = object("PowerLamp", &knob);
    sprite(lamp, assets.glow, {1.3f, 1.3f}, "Controls", 2, Color(0.3f, 0.3f, 0.3f, 0.8f));
    GameObject& fullest = object("PosEnd", &bar, {0, knobFullest, 0});

    auto& animator = bar.AddComponent<Animator>();
    animator.addState("ShotPowerAnimation", slide(rest, away, 0.3f));
    animator.addState("MakeVisible", slide(away, rest, 0.3f));

    auto& power = bar.AddComponent<ShotPowerScript>();
    power.cue = &knob;
    power.posEnd = &fullest;
    power.shotColorIndicator = &lamp;
    power.cueMain = cue.stick;
    power.cueMainMoveTo = cue.drawBackTo;
    power.mainObject = &bar;
    return power;
}

/// One solid slab of the tube: `centre` and `size` along the tube's own axes (x across,
/// y down the tube's length, z its depth), tilted with the tube.
void tubeSlab(GameObject& tube, const std::string& name, Vec3 centre, Vec3 size) {
    GameObject& g = object(name, &tube, centre);
    g.setLayer(sceneLayer::kTube);
    auto& c = g.AddComponent<BoxCollider>();
    c.size = size;
    c.setMaterial(pottedMaterial());
}

/// The potted-ball widget: the glass tube standing against the right rail of `table`, its
/// middle level with the table's. Its root stays at the origin unturned, so potted balls
/// attached to it keep their place and size.
Animator& buildBallTube(const Assets& assets, const TableLayout& table) {
    GameObject& widget = object("BallPots");
    const Vec3 entry{tableOutline(table).right + kTubeStrip / 2,
                     table.centre().y - (kTubeAboveEntry - kTubeLength / 2) * std::cos(kTubeTilt),
                     LockZPosition::kWidgetEntry.z};

    // The tube's frame: origin at the entry, y running up the tube (toward +y on screen and
    // toward the viewer), z into the table. A ball at the entry sits a hair above the floor.
    GameObject& tube = object("Tube", &widget, entry);
    tube.transform().localRotation = Quat::euler(-kTubeTilt * 180.f / kPi, 0, 0);
    constexpr float slab = 0.1f, inner = kPottedRadius + 0.012f;
    const float mid = kTubeAboveEntry - kTubeLength / 2;
    const float floor = kPottedRadius + 0.004f;
    tubeSlab(tube, "Floor", {0, mid, floor + slab / 2}, {2 * inner + 2 * slab, kTubeLength, slab});
    tubeSlab(tube, "Lid", {0, mid, -2.5f * kPottedRadius - slab / 2},
             {2 * inner + 2 * slab, kTubeLength, slab});
    const float wallDepth = floor + 2.5f * kPottedRadius;
    const float wallZ = (floor - 2.5f * kPottedRadius) / 2;
    tubeSlab(tube, "WallLeft", {-(inner + slab / 2), mid, wallZ}, {slab, kTubeLength, wallDepth});
    tubeSlab(tube, "WallRight", {inner + slab / 2, mid, wallZ}, {slab, kTubeLength, wallDepth});
    tubeSlab(tube, "Top", {0, kTubeAboveEntry + slab / 2, wallZ},
             {2 * inner + 2 * slab, slab, wallDepth});
    tubeSlab(tube, "Foot", {0, kTubeAboveEntry - kTubeLength - slab / 2, wallZ},
             {2 * inner + 2 * slab, slab, wallDepth});

    // Drawn flat on screen: the dark channel behind the balls, the glass over them.
    const float shown = kTubeLength * std::cos(kTubeTilt);
    const Vec3 middle{entry.x, entry.y + (kTubeAboveEntry - kTubeLength / 2) * std::cos(kTubeTilt),
                      -0.4f};
    GameObject& back = object("Channel", &widget, middle);
    sprite(back, assets.channel, {2 * inner + 0.1f, shown + 0.1f}, "Table", 5);
    GameObject& glass = object("Glass", &widget, middle);
    auto& pane = glass.AddComponent<MeshRenderer>();
    pane.shape = MeshRenderer::Shape::Quad;
    pane.size = {2 * inner + 0.08f, shown + 0.06f};
    pane.material->mainTexture = assets.tube;
    pane.material->mainTextureScale = {1, shown / (pane.size.x * 8)};
    pane.material->color = Color(1, 1, 1, 0.85f);
    pane.sortingLayerName = "Tube";

    auto& animator = widget.AddComponent<Animator>();
    auto fade = [](float from, float to) {
        AnimationClip clip;
        clip.length = 0.3f;
        AnimationTrack track;
        track.path = "Glass";
        track.property = AnimationTrack::Property::Color;
        track.keys = {{0, Color(1, 1, 1, from)}, {0.3f, Color(1, 1, 1, to)}};
        clip.tracks.push_back(track);
        return clip;
    };
    animator.addState("ballpotOut", fade(0.85f, 0.6f));
    animator.addState("ballpotIn", fade(0.6f, 0.85f));
    return animator;
}

void buildCamera(bool leftHanded) {
    const Vec2 centre{forHand(kViewCentre.x, leftHanded), kViewCentre.y};
    GameObject& cam = object("Main Camera", nullptr, {centre.x, centre.y, kCameraDepth});
    cam.tag = "MainCamera";
    auto& camera = cam.AddComponent<Camera>();
    camera.backgroundColor = Color::rgb255(14, 18, 24);
    auto& fit = cam.AddComponent<CameraFit>();
    fit.centre = centre;
    fit.size = kViewSize;
}

void buildGameScene() {
    const Assets& assets = Assets::get();
    SortingLayers::set({"Default", "Table", "tableLayer", "Tube", "Aim", "Cue", "Controls"});
    Physics::setGravity(kGravity);
    // A potted ball never meets the table or a ball in play again.
    for (int inPlay : {sceneLayer::kTable, sceneLayer::kCueBall, CueController::kArmedLayer,
                       sceneLayer::kObjectBall})
        Physics::IgnoreLayerCollision(sceneLayer::kPotted, inPlay);
    Input::setAxisScale(kAxisScale);
    const bool leftHanded = SavedProgress::leftHanded();
    const auto& balls = ballPictures(SavedProgress::colourBlind() ? art::BallSet::colourBlind
                                                                  : art::BallSet::standard);
    buildCamera(leftHanded);

    std::vector<TableLayout> layouts;
    std::vector<Ref<GameObject>> tables;
    for (int n = 0; n < kTableCount; ++n) {
        layouts.push_back(loadTable(n));
        tables.emplace_back(&buildTable(layouts.back(), "Table" + std::to_string(n)));
    }
    const TableLayout tutorialLayout = loadTutorialTable();
    GameObject& tutorial = buildTable(tutorialLayout, "TutorialTable");

    // The first table's cue ball and aim: the match controller puts the cue ball on the
    // marker of the table it shows; the cue starts aimed at the nearest rack ball.
    const TableLayout first = chosenTable(layouts, tutorialLayout);
    Vec2 toRack{1, 0};
    float nearest = 1e9f;
    for (Vec2 ball : first.rack) {
        const Vec2 d{ball.x - first.cueBall.x, ball.y - first.cueBall.y};
        if (d.x * d.x + d.y * d.y < nearest) {
            nearest = d.x * d.x + d.y * d.y;
            toRack = d;
        }
    }
    const float aimDegrees = std::atan2(toRack.y, toRack.x) * 180.f / kPi;

    GameObject& white = object("WhiteBall", nullptr, {first.cueBall.x, first.cueBall.y, 0});
    white.tag = "WhiteBall";
    white.setLayer(sceneLayer::kCueBall);
    ballBody(white, balls[0], assets);
    ballSounds(white, assets);
    sound(white, assets.strike);
    white.AddComponent<LockZPosition>();
    auto& guard = white.AddComponent<DontGoThroughtThings>();
    guard.layerMask = 1u << sceneLayer::kTable | 1u << sceneLayer::kObjectBall;
    white.AddComponent<TimeBody>();

    const CueParts cue = buildCue(assets, first.cueBall, aimDegrees);
    GameObject& targetLines = buildTargetLines();
    GameObject* cueInUse = nullptr;
    ShotPowerScript& power = buildPowerBar(assets, cue, cueInUse, leftHanded);
    Animator& ballpots = buildBallTube(assets, first);

    // Anything on the object balls' layer that falls out of the world ends up here, far
    // behind the table, and is put away.
    GameObject& hideZone = object("BallHide", nullptr, {0, 0, 40});
    hideZone.setLayer(sceneLayer::kTrigger);
    auto& zone = hideZone.AddComponent<BoxCollider>();
    zone.size = {60, 40, 40};
    zone.isTrigger = true;
    hideZone.AddComponent<ballhide>();

    GameObject& hand = object("BallHand", nullptr, {first.cueBall.x, first.cueBall.y, -0.7218f});
    sprite(hand, assets.hand, {0.5f, 0.5f}, "Cue", 5);
    GameObject& wrongBall = object("WrongBall", nullptr, {0, 0, kLineDepth});
    sprite(wrongBall, assets.glow, {0.5f, 0.5f}, "Aim", 1, Color(1, 0.2f, 0.2f, 0.8f));
    wrongBall.SetActive(false);
    GameObject& limits = object("WhiteBallLimits");
    if (const auto l = placementLimits(GlobalGameHandler::TableNumber)) {
        limits.transform().localPosition = {(l->xMin + l->xMax) / 2, (l->yMin + l->yMax) / 2, 0.2f};
        sprite(limits, assets.panel,
               {l->xMax - l->xMin + 2 * kBallRadius, l->yMax - l->yMin + 2 * kBallRadius}, "Table",
               10, Color(1, 1, 1, 0.5f));
    }
    limits.SetActive(false);
    // No banner of its own: choosing the level hid it. It starts the native services when
    // the game opens straight on a level.
    object("ADManager").AddComponent<ADManager>().isStartBanner = false;
    // The chat button belongs to the online match's interface, hidden offline.
    GameObject& chat = buildOnlineHud();
    GameObject& sounds = object("AudioController");
    sound(sounds, assets.chime);
    sound(sounds, assets.tick);

    GameObject& controllerObject = object("GameController");
    auto& controller = controllerObject.AddComponent<GameControllerScript>();
    sound(controllerObject, assets.tick, true);
    controller.tables = tables;
    controller.tutorialtable = &tutorial;
    controller.White_Ball = &white;
    controller.cueController = &white;
    controller.shotPowerObject = &power.gameObject();
    controller.line3Materials = assets.line3;
    controller.ballpots = &ballpots;
    controller.ballHide = &hideZone;
    controller.targetLines = &targetLines;

    auto& cc = white.AddComponent<CueController>();
    cc.cue = cue.pivot;
    cc.posDetector = cue.detector;
    cc.ShotPowerInd = &power.gameObject();
    cc.layerMask = 1u << sceneLayer::kTable | 1u << sceneLayer::kObjectBall;
    cc.gameControllerObject = &controllerObject;
    cc.whiteBallLimits = &limits;
    cc.ballHand = &hand;
    cc.audioController = &sounds;
    cc.wrongBall = &wrongBall;
    cc.cueTextures = assets.cues;
    cc.chatButton = &chat;
    cc.cueSprite = cueInUse;

    GameObject& rack = object("SpawnBalls");
    auto& spawner = rack.AddComponent<SpawnBallsScript>();
    spawner.ballTemplate = objectBall;
    spawner.cueBall = &white;
    spawner.texturesArray.assign(balls.begin() + 1, balls.end());

    buildGameHud(controller, leftHanded);
    buildShotAids(controller, spawner, [=](float x) { return forHand(x, leftHanded); });
    OnlineMatch::joinIfPending();
}

}  // namespace

void registerGameScene() {
    // The match controller chooses the table and publishes itself before the rack is built
    // on that table's markers.
    Runtime& rt = Runtime::current();
    rt.setExecutionOrder<GameControllerScript>(-100);
    rt.setExecutionOrder<SpawnBallsScript>(-50);
    SceneManager::registerScene("GameScene", buildGameScene);
}
