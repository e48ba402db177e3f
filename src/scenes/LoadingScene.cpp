/*
 * Builds the launch screen in code: a camera, objects that carry the language, quit and loading
 * scripts, and one canvas with the pictures, texts and bar. The canvas is filled from back to
 * front, so the order of the calls decides what covers what. Registering only hands over the
 * builder under its scene name; nothing is created until the scene manager runs it.
 */
#include "scenes/LoadingScene.h"

#include "engine/render/Renderers.h"
#include "engine/scene/SceneManager.h"
#include "frontend/QuitGame.h"
#include "frontend/loading.h"
#include "localization/Languages.h"
#include "scenes/menuPictures.h"
#include "scenes/menuWidgets.h"

using namespace engine;
namespace ui = menuWidgets;

namespace {

void buildLoadingScene() {
    GameObject& cam = GameObject::Create("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().localPosition = {0, 0, -10};
    cam.AddComponent<Camera>().backgroundColor = Color::black();

    GameObject::Create("Languages").AddComponent<Languages>();
    GameObject::Create("QuitGame").AddComponent<QuitGame>();
    GameObject::Create("Loader").AddComponent<loading>();

    GameObject& canvas = ui::canvas("LoadingCanvas", 0);
    ui::picture(canvas, "Hall", menuPictures::hall(), {0.5f, 0.5f}, {0, 0}, {1600, 720});
    ui::picture(canvas, "TitleGlow", menuPictures::glow(), {0.5f, 0.5f}, {0, 90}, {900, 420},
                Color(1.f, 0.8f, 0.45f, 0.28f));
    // Three balls resting on the near end of the table.
    ui::ball(canvas, "CueBall", 0, {0.5f, 0.5f}, {-150, -282}, 64);
    ui::ball(canvas, "EightBall", 8, {0.5f, 0.5f}, {60, -296}, 64);
    ui::ball(canvas, "OneBall", 1, {0.5f, 0.5f}, {132, -270}, 64);
    ui::shadowed(canvas, "Title", "GameTitle", {0.5f, 0.5f}, {0, 80}, {900, 150}, 128,
                 ui::colors::gold);
    ui::localized(canvas, "Subtitle", "GameSubtitle", {0.5f, 0.5f}, {0, -10}, {900, 44}, 30,
                  ui::colors::text, true);
    // The bar gets its running time from the loading script's own constant, so there is no second
    // copy of the figure to keep in step.
    ui::loadingBar(canvas, {0, -160}, loading::kSeconds);
    ui::localized(canvas, "LoadingText", "Loading", {0.5f, 0.5f}, {0, -205}, {400, 36}, 26,
                  ui::colors::dim);
}

}  // namespace

void registerLoadingScene() { SceneManager::registerScene("Loading", buildLoadingScene); }
