// Draws the application icon with the game's own art and renderer: ball 9 resting on the
// cloth, in a square with rounded corners. The package build runs it; it needs no display.
//
//   cushion_icon OUT.png [SIZE]
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/app/Runtime.h"
#include "engine/render/Renderers.h"
#include "engine/render/sdl/OffscreenRenderer.h"
#include "engine/scene/GameObject.h"
#include "scenes/art/balls.h"
#include "scenes/art/table.h"

using namespace engine;

namespace {

constexpr int kDefaultSize = 256;
constexpr float kHalfView = 1.f;  ///< scene units from the centre to each edge
constexpr float kBallRadius = 0.68f;
constexpr int kIconBall = 9;
/// The corner radius as a share of the side, as desktop icon themes round theirs.
constexpr float kCornerShare = 0.18f;

void buildScene(int size) {
    GameObject& eye = GameObject::Create("Main Camera");
    eye.tag = "MainCamera";
    eye.transform().localPosition = {0, 0, -10};
    auto& camera = eye.AddComponent<Camera>();
    camera.orthographicSize = kHalfView;
    camera.backgroundColor = Color::black();

    GameObject& cloth = GameObject::Create("Cloth");
    cloth.transform().localPosition = {0, 0, 1};
    auto& felt = cloth.AddComponent<SpriteRenderer>();
    felt.sprite = art::feltTexture(Color::rgb255(22, 112, 64), 2 * size, size);
    felt.size = {4 * kHalfView, 2 * kHalfView};

    GameObject& shade = GameObject::Create("Shadow");
    shade.transform().localPosition = {0.09f, -0.09f, 0.5f};
    auto& shadow = shade.AddComponent<SpriteRenderer>();
    shadow.sprite = art::ballShadow();
    shadow.size = {kBallRadius * 2.6f, kBallRadius * 2.6f};

    GameObject& ball = GameObject::Create("Ball");
    ball.transform().localRotation = art::numberTowardViewer(-12.f, 12.f, 135.f);
    auto& mesh = ball.AddComponent<MeshRenderer>();
    mesh.radius = kBallRadius;
    mesh.material->mainTexture = art::ballTexture(kIconBall);
    mesh.overlay = art::ballHighlight();
}

/// How much of pixel (x, y) lies inside the rounded square, from its distance to the corner
/// arc (a one-pixel soft edge).
float coverage(int x, int y, int size) {
    const float radius = kCornerShare * size;
    const float cx = std::fmin(std::fmax(x + 0.5f, radius), size - radius);
    const float cy = std::fmin(std::fmax(y + 0.5f, radius), size - radius);
    const float outside = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius;
    return std::fmin(std::fmax(0.5f - outside, 0.f), 1.f);
}

bool writeIcon(const sdl::OffscreenRenderer& picture, int size, const std::string& path) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!icon) return false;
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) +
                                                     size_t(y) * icon->pitch);
        for (int x = 0; x < size; ++x) {
            const std::uint32_t alpha = std::uint32_t(std::lround(coverage(x, y, size) * 255.f));
            row[x] = (picture.pixel(x + size / 2, y) & 0x00ffffffu) | alpha << 24;
        }
    }
    const bool written = IMG_SavePNG(icon, path.c_str()) == 0;
    if (!written)
        std::fprintf(stderr, "cushion_icon: cannot write %s: %s\n", path.c_str(), IMG_GetError());
    SDL_FreeSurface(icon);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: cushion_icon OUT.png [SIZE]\n");
        return 2;
    }
    const int size = argc == 3 ? std::atoi(argv[2]) : kDefaultSize;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "cushion_icon: SIZE is 16 to 1024 pixels, not %s\n", argv[2]);
        return 2;
    }
    // The renderer bands a screen squarer than the game's layouts, so the scene is drawn
    // twice as wide as tall and the icon is its middle square.
    Runtime::Config config;
    config.screenWidth = 2 * size;
    config.screenHeight = size;
    Runtime rt(config);
    buildScene(size);
    sdl::OffscreenRenderer picture(2 * size, size);
    if (!picture.valid()) {
        std::fprintf(stderr, "cushion_icon: no offscreen renderer\n");
        return 1;
    }
    rt.frame(0.f);
    picture.render();
    return writeIcon(picture, size, argv[1]) ? 0 : 1;
}
