#include "scenes/TableObjects.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "engine/core/Random.h"
#include "engine/render/Renderers.h"
#include "match/speeduppots.h"
#include "scenes/art/balls.h"
#include "scenes/art/table.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;
/// Table pictures are painted at this many pixels per scene unit.
constexpr float kPicturePixelsPerUnit = 110.f;

/// Every solid of the table reaches from a little in front of the balls to behind them, and
/// no farther forward, so a press on a ball finds the ball first.
constexpr float kSolidFront = -0.15f;
constexpr float kSolidBack = 0.3f;
/// Cushion trigger volumes stand this far proud of the rubber.
constexpr float kTriggerProud = 0.01f;
/// The rails start this far behind the cushion nose, just under the wood.
constexpr float kRailDepth = 0.37f;
constexpr float kRailThickness = 1.0f;
/// A ball drops once its centre comes this near a pocket's centre (corner, middle): over the
/// hole's rim, but not at the corners and edges of the ball-in-hand area, so a cue ball put
/// down there stays up, and neither does a ball running along the rail past a middle pocket.
constexpr float kCornerCapture = 0.3f;
constexpr float kMiddleCapture = 0.26f;
/// The cup under each pocket: its walls, its mouth trigger and its floor, by depth (z).
constexpr float kCupHalf = 0.34f;
constexpr float kCupTop = 0.3f, kCupBottom = 1.4f;
constexpr float kMouthTop = 0.5f, kMouthBottom = 0.6f;
constexpr float kFloorTop = 1.05f;
constexpr float kWall = 0.1f;

Vec3 at(Vec2 p, float z = 0) { return {p.x, p.y, z}; }

/// A box on `parent`, its centre at `centre` (local), turned `degrees` about the table normal.
GameObject& box(GameObject& parent, const std::string& name, Vec3 centre, Vec3 size, float degrees,
                int layer, const std::string& tag, bool trigger,
                const std::shared_ptr<PhysicMaterial>& material) {
    GameObject& g = GameObject::Create(name, &parent);
    g.transform().localPosition = centre;
    g.transform().localRotation = Quat::euler(0, 0, degrees);
    g.setLayer(layer);
    g.tag = tag;
    auto& c = g.AddComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    if (material) c.setMaterial(material);
    return g;
}

/// A solid whose face toward the table runs from `a` to `b`, reaching `depth` away from
/// the table; with `volume`, also a trigger twin a hair proud of the face, which tells the
/// cue ball in hand that it lies on the cushion.
void cushionFace(GameObject& parent, const std::string& name, Vec2 a, Vec2 b, Vec2 inward,
                 float depth, bool volume) {
    const Vec2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const Vec2 d{b.x - a.x, b.y - a.y};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const float degrees = std::atan2(d.y, d.x) * 180.f / kPi;
    const float z = (kSolidFront + kSolidBack) / 2, zSize = kSolidBack - kSolidFront;
    const auto& m = TableMaterials::get();
    box(parent, name, at(mid - inward * (depth / 2), z), {length, depth, zSize}, degrees,
        sceneLayer::kTable, "bumper", false, m.cushion);
    if (!volume) return;
    box(parent, name + "Volume", at(mid - inward * (depth / 2 - kTriggerProud), z),
        {length + 2 * kTriggerProud, depth + 2 * kTriggerProud, zSize}, degrees,
        sceneLayer::kTrigger, "bumper", true, nullptr);
}

/// The rubber of one cushion: its nose, then a jaw face at each end angled into the pocket.
/// The cue ball in hand stays within the playing area, where only the nose can reach it.
void cushion(GameObject& parent, int index, const art::Cushion& c, float width) {
    const std::string name = "Cushion" + std::to_string(index + 1);
    cushionFace(parent, name, c.noseStart, c.noseEnd, c.inward, kRailDepth, true);
    auto jaw = [&](Vec2 from, Vec2 to, const char* which) {
        // The jaw's inward side is the one facing the pocket's mouth, away from the rubber.
        const Vec2 d{to.x - from.x, to.y - from.y};
        Vec2 normal{-d.y, d.x};
        const float n = std::sqrt(normal.x * normal.x + normal.y * normal.y);
        normal = normal * (1 / n);
        const Vec2 middle{(c.noseStart.x + c.noseEnd.x) / 2, (c.noseStart.y + c.noseEnd.y) / 2};
        const Vec2 towardRubber{middle.x - from.x, middle.y - from.y};
        if (normal.x * towardRubber.x + normal.y * towardRubber.y > 0) normal = normal * -1;
        cushionFace(parent, name + which, from, to, normal, width / 2, false);
    };
    jaw(c.noseStart, c.backStart, "JawStart");
    jaw(c.backEnd, c.noseEnd, "JawEnd");
}

/// The wooden frame around everything, solid from just behind the cushions outward.
void rails(GameObject& parent, Vec2 nose) {
    const auto& m = TableMaterials::get();
    const float z = (kSolidFront + kSolidBack) / 2, zSize = kSolidBack - kSolidFront;
    const float inner = kRailDepth, t = kRailThickness;
    const float w = 2 * (nose.x + inner + t), h = 2 * (nose.y + inner + t);
    box(parent, "RailTop", {0, nose.y + inner + t / 2, z}, {w, t, zSize}, 0, sceneLayer::kTable,
        "Untagged", false, m.dead);
    box(parent, "RailBottom", {0, -(nose.y + inner + t / 2), z}, {w, t, zSize}, 0,
        sceneLayer::kTable, "Untagged", false, m.dead);
    box(parent, "RailLeft", {-(nose.x + inner + t / 2), 0, z}, {t, h, zSize}, 0, sceneLayer::kTable,
        "Untagged", false, m.dead);
    box(parent, "RailRight", {nose.x + inner + t / 2, 0, z}, {t, h, zSize}, 0, sceneLayer::kTable,
        "Untagged", false, m.dead);
}

/// One pocket: the trigger that takes a ball over the hole, and the cup below the table
/// that holds it while it drops (walls, a mouth that hurries object balls down, a floor).
void pocket(GameObject& parent, int index, const art::Pocket& p) {
    const auto& m = TableMaterials::get();
    GameObject& hole = GameObject::Create("Pocket" + std::to_string(index + 1), &parent);
    hole.transform().localPosition = at(p.centre);

    GameObject& pot = GameObject::Create("Pot" + std::to_string(index + 1), &hole);
    pot.tag = "Pot" + std::to_string(index + 1);
    pot.setLayer(sceneLayer::kTrigger);
    auto& capture = pot.AddComponent<SphereCollider>();
    capture.radius = p.corner ? kCornerCapture : kMiddleCapture;
    capture.isTrigger = true;
    capture.catchLayer = sceneLayer::kPotted;

    const float wallZ = (kCupTop + kCupBottom) / 2, wallSize = kCupBottom - kCupTop;
    const float span = 2 * kCupHalf + 2 * kWall;
    const float off = kCupHalf + kWall / 2;
    box(hole, "CupNorth", {0, off, wallZ}, {span, kWall, wallSize}, 0, sceneLayer::kTable,
        "Untagged", false, m.dead);
    box(hole, "CupSouth", {0, -off, wallZ}, {span, kWall, wallSize}, 0, sceneLayer::kTable,
        "Untagged", false, m.dead);
    box(hole, "CupEast", {off, 0, wallZ}, {kWall, span, wallSize}, 0, sceneLayer::kTable,
        "Untagged", false, m.dead);
    box(hole, "CupWest", {-off, 0, wallZ}, {kWall, span, wallSize}, 0, sceneLayer::kTable,
        "Untagged", false, m.dead);
    box(hole, "CupFloor", {0, 0, kFloorTop + kWall / 2}, {span, span, kWall}, 0, sceneLayer::kTable,
        "Untagged", false, m.dead);
    GameObject& mouth = box(hole, "Mouth", {0, 0, (kMouthTop + kMouthBottom) / 2},
                            {2 * kCupHalf, 2 * kCupHalf, kMouthBottom - kMouthTop}, 0,
                            sceneLayer::kTrigger, "Untagged", true, nullptr);
    mouth.AddComponent<speeduppots>();
}

/// The room round a table reaches this far beyond its wood, and at least `kRoomHalf` from
/// its centre, so it fills the view at every screen shape.
constexpr float kRoomMargin = 3.f;
constexpr Vec2 kRoomHalf{12.5f, 7.5f};
constexpr float kRoomPixelsPerUnit = 40.f;
/// Where the scene has no camera yet, the room fades into this.
const Color kRoomDark = Color::rgb255(14, 18, 24);

/// The floor round a table, painted once for every table size.
std::shared_ptr<Texture> paintedRoom(Vec2 half, Vec2 wood) {
    static std::map<std::pair<float, float>, std::shared_ptr<Texture>> painted;
    auto& picture = painted[{wood.x, wood.y}];
    const Camera* camera = Camera::main();
    if (!picture)
        picture = art::roomPicture(half, wood, kRoomPixelsPerUnit,
                                   camera ? camera->backgroundColor : kRoomDark);
    return picture;
}

/// A mask over the cue: columns `fromColumn` to `toColumn` of the room's picture, drawn
/// again where they lie, over the cue and under the controls. A copy of those pixels
/// rather than a window onto the picture, so it is drawn exactly as the floor under it.
void cueMask(GameObject& root, const std::string& name, const Texture& room, int fromColumn,
             int toColumn) {
    fromColumn = std::clamp(fromColumn, 0, room.width - 1);
    toColumn = std::clamp(toColumn, fromColumn + 1, room.width);
    auto piece = Texture::make(name, toColumn - fromColumn, room.height);
    piece->pixelsPerUnit = room.pixelsPerUnit;
    for (int y = 0; y < room.height; ++y)
        for (int x = fromColumn; x < toColumn; ++x) piece->at(x - fromColumn, y) = room.at(x, y);
    const float ppu = room.pixelsPerUnit;
    GameObject& mask = GameObject::Create(name, &root);
    mask.transform().localPosition = {((fromColumn + toColumn) / 2.f - room.width / 2.f) / ppu, 0,
                                      -1.f};
    auto& sprite = mask.AddComponent<SpriteRenderer>();
    sprite.sprite = piece;
    sprite.size = {(toColumn - fromColumn) / ppu, room.height / ppu};
    sprite.sortingLayerName = "Controls";
    sprite.sortingOrder = -10;
}

/// The table's picture, one for every table that looks the same. It is painted when first
/// drawn, at the size it is shown (the grain laid out as at full size), and again if the
/// screen grows: painting at full size and shrinking to the screen took twice the time.
std::shared_ptr<Texture> paintedTable(const art::TableLook& look) {
    static std::map<std::string, std::shared_ptr<Texture>> painted;
    std::ostringstream key;
    for (float v : {look.playW, look.playH, look.felt.r, look.felt.g, look.felt.b, look.wood.r,
                    look.wood.g, look.wood.b})
        key << v << ' ';
    auto& picture = painted[key.str()];
    if (picture) return picture;
    const Vec2 wood = art::tableGeometry(look).outerHalf;
    const int width = int(std::ceil(2 * wood.x * look.pixelsPerUnit));
    const int height = int(std::ceil(2 * wood.y * look.pixelsPerUnit));
    picture = Texture::atShownSize(
        "table", width, height, [look](Texture& table, float shownWidth, float shownHeight) {
            art::TableLook shown = look;
            shown.grainPixelsPerUnit = look.pixelsPerUnit;
            auto fresh = art::tablePicture(shown, int(std::lround(shownWidth)),
                                           int(std::lround(shownHeight)));
            table.width = fresh->width;
            table.height = fresh->height;
            table.pixelsPerUnit = fresh->pixelsPerUnit;
            table.pixels = std::move(fresh->pixels);
        });
    return picture;
}

/// Furnishes its table the first time the table is shown: the match shows one table of the
/// twenty, so the others never cost a collider or a picture.
class TableContent : public Behaviour {
public:
    TableLayout layout;

    void Awake() override {
        GameObject& root = gameObject();
        art::TableLook look;
        look.playW = layout.width();
        look.playH = layout.height();
        look.ballRadius = kBallRadius;
        look.pixelsPerUnit = kPicturePixelsPerUnit;
        look.felt = layout.felt;
        look.wood = layout.wood;
        const art::TableGeometry geometry = art::tableGeometry(look);

        const Vec2 wood = geometry.outerHalf;
        const Vec2 roomHalf{std::max(wood.x + kRoomMargin, kRoomHalf.x),
                            std::max(wood.y + kRoomMargin, kRoomHalf.y)};
        const auto room = paintedRoom(roomHalf, wood);
        const float ppu = room->pixelsPerUnit;
        GameObject& floor = GameObject::Create("Room", &root);
        floor.transform().localPosition = {0, 0, 0.6f};
        auto& floorSprite = floor.AddComponent<SpriteRenderer>();
        floorSprite.sprite = room;
        floorSprite.size = {room->width / ppu, room->height / ppu};
        floorSprite.sortingOrder = -100;
        auto column = [&](float x) { return int(std::lround(room->width / 2.f + x * ppu)); };
        cueMask(root, "CueHideLeft", *room, 0, column(-wood.x));
        cueMask(root, "CueHideRight", *room, column(wood.x + kTubeStrip), room->width);

        GameObject& picture = GameObject::Create("Picture", &root);
        picture.transform().localPosition = {0, 0, 0.5f};
        auto& sprite = picture.AddComponent<SpriteRenderer>();
        sprite.sprite = paintedTable(look);
        sprite.size = {2 * geometry.outerHalf.x, 2 * geometry.outerHalf.y};
        sprite.sortingLayerName = "Table";

        for (int i = 0; i < 6; ++i)
            cushion(root, i, geometry.cushions[size_t(i)], geometry.cushionWidth);
        rails(root, geometry.noseHalf);
        for (int i = 0; i < 6; ++i) pocket(root, i, geometry.pockets[size_t(i)]);

        for (size_t i = 0; i < layout.rack.size(); ++i) {
            GameObject& marker = GameObject::Create(std::to_string(i + 1), &root);
            marker.tag = "ballposition";
            marker.transform().setPosition(at(layout.rack[i]));
            // A racked ball lies as it was put down: number up, a little askew.
            marker.transform().setRotation(art::numberTowardViewer(
                Random::range(-35.f, 35.f), Random::range(0.f, 25.f), Random::range(0.f, 360.f)));
        }
        GameObject& cueSpot = GameObject::Create("WhiteBallPos", &root);
        cueSpot.tag = "WhiteBallPos";
        cueSpot.transform().setPosition(at(layout.cueBall));
    }
};

}  // namespace

const TableMaterials& TableMaterials::get() {
    static const TableMaterials materials = [] {
        TableMaterials m;
        // Balls slide on each other without friction, so a struck ball leaves along the line
        // of centres, where the path line shows it going; the cushion's friction is raised
        // to keep the ball-cushion average (0.175) the rebounds were tuned with.
        m.ball = std::make_shared<PhysicMaterial>(PhysicMaterial{0.f, 0.f, 0.95f});
        m.cushion = std::make_shared<PhysicMaterial>(PhysicMaterial{0.35f, 0.35f, 0.55f});
        m.dead = std::make_shared<PhysicMaterial>(PhysicMaterial{0.6f, 0.6f, 0.f});
        return m;
    }();
    return materials;
}

TableOutline tableOutline(const TableLayout& layout) {
    art::TableLook look;
    look.playW = layout.width();
    look.playH = layout.height();
    look.ballRadius = kBallRadius;
    const Vec2 wood = art::tableGeometry(look).outerHalf;
    const Vec2 c = layout.centre();
    return {c.x - wood.x, c.x + wood.x, c.y - wood.y, c.y + wood.y};
}

GameObject& buildTable(const TableLayout& layout, const std::string& name) {
    GameObject& root = GameObject::Create(name);
    root.transform().localPosition = at(layout.centre());
    root.AddComponent<TableContent>().layout = layout;
    return root;
}
