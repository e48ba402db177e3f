#include <cmath>
#include <string>
#include <vector>

#include "scenes/art/icons.h"
#include "scenes/art/once.h"
#include "scenes/menuParts.h"
#include "scenes/menuPictures.h"
#include "scenes/menuWidgets.h"

using namespace engine;
namespace ui = menuWidgets;

namespace menuParts {

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr int kLevelCount = 19;
constexpr float kButton = 92.f;

/// Where the level buttons sit: a winding path of three rows, left to right, back, and
/// left to right again.
std::vector<Vec2> pathPoints() {
    std::vector<Vec2> points;
    for (int i = 0; i < 7; ++i) points.push_back({-480.f + i * 160.f, 130.f});
    for (int i = 0; i < 6; ++i) points.push_back({400.f - i * 160.f, -25.f});
    for (int i = 0; i < 6; ++i) points.push_back({-400.f + i * 160.f, -180.f});
    return points;
}

/// Row colours along the path, from the first easy tables to the hardest.
Color rowColor(int index) {
    if (index < 7) return ui::colors::play;
    if (index < 13) return ui::colors::blue;
    return ui::colors::purple;
}

void dots(GameObject& panel, Vec2 from, Vec2 to) {
    const Vec2 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const int count = int(length / 20.f);
    for (int i = 1; i < count; ++i) {
        const float t = float(i) / float(count);
        const float gap = (kButton * 0.5f + 8.f) / length;
        if (t < gap || t > 1.f - gap) continue;
        const Vec2 at{from.x + d.x * t, from.y + d.y * t};
        // Keep clear of the lives badge under the button the path leaves.
        const bool onBadge = std::abs(at.x - from.x) < 48.f && at.y < from.y &&
                             at.y > from.y - kButton * 0.5f - 34.f;
        if (onBadge) continue;
        ui::box(panel, "PathDot", kCentre, at, {9, 9}, Color(1.f, 0.86f, 0.5f, 0.7f), 4.5f);
    }
}

/// One level button. Its own picture is the open face, off until the level opens; its first
/// child is the locked look and its second child the open look (number and lives).
GameObject& levelEntry(GameObject& panel, InitMenuScript& menu, int index, Vec2 at) {
    const int level = index + 1;
    ui::box(panel, "Shadow", kCentre, {at.x + 4, at.y - 7}, {kButton, kButton},
            Color(0, 0, 0, 0.5f), kButton * 0.5f);
    Image& face = ui::picture(panel, "Level" + std::to_string(level), menuPictures::gloss(),
                              kCentre, at, {kButton, kButton}, rowColor(index));
    face.cornerRadius = kButton * 0.5f;
    face.raycastTarget = true;
    GameObject& entry = face.gameObject();
    entry.AddComponent<Button>().addListener(
        onMenu(menu, [level](InitMenuScript& m) { m.OnLevelButton(level); }));

    // The locked look has a button of its own: a locked level cannot be chosen, and a press
    // on it says how to open it.
    Image& locked = ui::box(entry, "Locked", kCentre, {0, 0}, {kButton, kButton},
                            Color::rgb255(70, 76, 80), kButton * 0.5f);
    locked.raycastTarget = true;
    locked.gameObject().AddComponent<Button>().addListener(
        onMenu(menu, [](InitMenuScript& m) { m.OnLockedLevel(); }));
    ui::box(locked.gameObject(), "Rim", kCentre, {0, 0}, {kButton - 12, kButton - 12},
            Color::rgb255(48, 52, 56), (kButton - 12) * 0.5f);
    ui::picture(locked.gameObject(), "Padlock", art::once(art::lockIcon), kCentre, {0, 2},
                {54, 54});

    GameObject& open = ui::element(entry, "Open", kCentre, {0, 0}, {kButton, kButton}).gameObject();
    ui::label(open, "Number", std::to_string(level), kCentre, {0, 2}, {kButton, kButton}, 42,
              ui::colors::text, true);
    Image& lives = ui::box(open, "Lives", kCentre, {0, -kButton * 0.5f - 16}, {74, 28},
                           Color(0, 0, 0, 0.55f), 14.f);
    ui::picture(lives.gameObject(), "Heart", art::once(art::heartIcon), {0.f, 0.5f}, {16, 0},
                {24, 24});
    const int livesForLevel = level < static_cast<int>(InitMenuScript::levelLives.size())
                                  ? InitMenuScript::levelLives[level]
                                  : 0;
    ui::label(lives.gameObject(), "Count", std::to_string(livesForLevel), kCentre, {10, 0},
              {44, 26}, 20, ui::colors::text, true);

    // The first level is open from the start: nothing opens an entry before a level is won.
    const bool openAtStart = index == 0;
    face.setEnabled(openAtStart);
    locked.gameObject().SetActive(!openAtStart);
    open.SetActive(openAtStart);
    return entry;
}

}  // namespace

void buildLevelMap(GameObject& canvas, InitMenuScript& menu) {
    GameObject& panel = ui::fullScreen(canvas, "LevelSelectionPanel");
    ui::backdrop(panel, "Hall", menuPictures::hall(), {1600, 720});
    ui::box(panel, "Dim", kCentre, {0, 0}, {0, 0}, Color(0, 0, 0, 0.5f))
        .gameObject()
        .GetComponent<RectTransform>()
        ->stretch();
    ui::shadowed(panel, "Title", "SelectLevel", {0.5f, 1.f}, {0, -46}, {560, 60}, 42,
                 ui::colors::gold);

    const std::vector<Vec2> points = pathPoints();
    for (int i = 0; i + 1 < kLevelCount; ++i) dots(panel, points[i], points[i + 1]);
    for (int i = 0; i < kLevelCount; ++i)
        menu.levels.push_back(Ref<GameObject>(&levelEntry(panel, menu, i, points[i])));

    ui::localized(panel, "Hint", "LevelMapHint", {0.5f, 1.f}, {0, -92}, {760, 30}, 22,
                  ui::colors::dim);
    ui::button(panel, "BackButton", "Back", kCentre, {-540, -245}, {170, 58}, ui::colors::grey,
               onMenu(menu, [](InitMenuScript& m) { m.OnBackButtonPres(); }), 24);
    menu.LevelSelectionPanel = Ref<GameObject>(&panel);
    panel.SetActive(false);
}

}  // namespace menuParts
