/*
 * Times the software renderer on a table built from the game's own art, once with the balls still
 * and once with them turning. The scene helpers take no Runtime, yet their objects turn up in
 * `rt.objects()`, so the Runtime has to be built before they are called. One game frame and one
 * untimed draw come first. The timed loop then only turns the balls, if asked, and draws:
 * behaviours and physics are not in the figure.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/render/Renderers.h"
#include "engine/render/sdl/OffscreenRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "scenes/art/balls.h"
#include "scenes/art/cues.h"
#include "scenes/art/hud.h"
#include "scenes/art/table.h"

using namespace engine;

namespace {

// The runtime's screen and the renderer's picture both take their size from here and have to
// agree.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// `size` is in scene units, whatever the resolution of the picture, and `degrees` turns the sprite
// in the plane of the screen. The picture is shared, so several sprites can show the same one.
void addSprite(const char* name, Vec3 at, Vec2 size, std::shared_ptr<Texture> picture,
               float degrees = 0) {
    GameObject& g = GameObject::Create(name);
    g.transform().localPosition = at;
    g.transform().localRotation = Quat::euler(0, 0, degrees);
    auto& s = g.AddComponent<SpriteRenderer>();
    s.sprite = std::move(picture);
    s.size = size;
}

void addLine(std::vector<Vec3> points, float width) {
    auto& line = GameObject::Create("line").AddComponent<LineRenderer>();
    line.positions = std::move(points);
    line.width = width;
    line.color = Color(1, 1, 1, 0.85f);
}

// Both anchors sit in the same corner of the canvas, so `at` is an offset from that corner and the
// box keeps its own 400 x 50 size.
void addText(GameObject& canvas, const char* s, Vec2 at) {
    GameObject& g = GameObject::Create("text", &canvas);
    auto& rt = g.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.anchoredPosition = at;
    rt.sizeDelta = {400, 50};
    g.AddComponent<Text>().text = s;
}

/// A game table as the match shows it: cloth and rails, sixteen balls with shadows and
/// highlights, the cue, the aiming lines and a few HUD texts.
void buildTable() {
    GameObject& cam = GameObject::Create("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().localPosition = {0, 0, -10};
    cam.AddComponent<Camera>().orthographicSize = 6;

    art::TableLook look;
    // The camera sees 2 x 6 = 12 units over 720 pixels, which is 60 pixels per unit, so the table
    // picture is drawn at about its own resolution. Change the camera size or kHeight and this
    // should follow.
    look.pixelsPerUnit = 60;
    const art::TableGeometry table = art::tableGeometry(look);
    addSprite("Table", {0, 0, 1}, {table.outerHalf.x * 2, table.outerHalf.y * 2},
              art::tablePicture(look));
    // Made once and shared by the sixteen balls.
    const auto highlight = art::ballHighlight();
    const auto shadow = art::ballShadow();
    const float r = look.ballRadius;
    for (int i = 0; i < 16; ++i) {
        // Two rows of eight: ball 0 is at (-5, 1.5), ball 7 at (4.8, 1.5) and ball 8 at (-5,
        // -1.5). The cue and the aiming lines below are placed around ball 8.
        const Vec3 at{-5.f + (i % 8) * 1.4f, i < 8 ? 1.5f : -1.5f, 0};
        // The camera looks from z = -10, so a z of 0.04 puts the shadow just behind its ball.
        addSprite("shadow", at + Vec3{0.06f, -0.06f, 0.04f}, {r * 2.6f, r * 2.6f}, shadow);
        GameObject& ball = GameObject::Create("Ball");
        ball.transform().localPosition = at;
        ball.transform().localRotation = Quat::euler(float(i * 31), float(i * 57), float(i * 13));
        auto& mesh = ball.AddComponent<MeshRenderer>();
        mesh.radius = r;
        mesh.material->mainTexture = art::ballTexture(i);
        mesh.overlay = highlight;
    }
    addSprite("cue", {-5.f, -1.5f - 3.8f, -2}, {7.f, 0.22f}, art::cueTexture(0), 80);
    addLine({{-5, -1.5f, -3}, {2, 1.4f, -3}, {4, 3.5f, -3}}, 0.05f);
    // A closed diamond of radius 0.2 around ball 8; the first point is repeated at the end to
    // close it.
    addLine({{-4.8f, -1.5f, -3},
             {-5, -1.3f, -3},
             {-5.2f, -1.5f, -3},
             {-5, -1.7f, -3},
             {-4.8f, -1.5f, -3}},
            0.03f);

    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>().stretch();
    addText(canvas, "Player 1 turn", {640, 680});
    addText(canvas, "Lives 5", {120, 680});
    addText(canvas, "Level 3", {1160, 680});
}

/// One frame of the table drawn by the software renderer at 1280 x 720. With `rolling`
/// every ball turns a little each frame, so each is shaded afresh (a break); otherwise the
/// balls are at rest and their pictures are reused (aiming).
void drawTableFrames(benchmark::State& state, bool rolling) {
    Log::setEcho(false);
    Runtime::Config config;
    config.screenWidth = kWidth;
    config.screenHeight = kHeight;
    Runtime rt(config);
    buildTable();
    rt.frame(1.f / 60.f);
    std::vector<GameObject*> balls;
    // Shadows are objects of their own with another name, so turning the balls leaves them alone.
    for (const auto& o : rt.objects())
        if (o->name == "Ball") balls.push_back(o.get());
    sdl::OffscreenRenderer out(kWidth, kHeight);
    out.render();  // uploads every picture once, as the first frame of a level does
    float turn = 0;
    for (auto _ : state) {
        if (rolling) {
            turn += 3.f;
            for (GameObject* b : balls)
                b->transform().localRotation =
                    b->transform().localRotation * Quat::euler(turn, 0, 0);
        }
        out.render();
    }
}

void BM_TableFrameAtRest(benchmark::State& state) { drawTableFrames(state, false); }
void BM_TableFrameRolling(benchmark::State& state) { drawTableFrames(state, true); }
// Seven repetitions summed up as mean, median and deviation show how far the machine's noise moves
// the figure.
BENCHMARK(BM_TableFrameAtRest)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TableFrameRolling)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
