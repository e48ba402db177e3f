/*
 * Answers the painter's questions about the scene: which renderers are on, which camera is the
 * main one, how layers rank and how scene units map to pixels. The renderer list and the main
 * camera are remembered in function statics, keyed by the current runtime and `sceneRevision()`,
 * and searched for again when either differs. The camera conversions and `Screen` read the current
 * runtime, so they follow a resize at once.
 */
#include "engine/render/Renderers.h"

#include <algorithm>

#include "engine/app/Runtime.h"

namespace engine {

namespace {
std::vector<std::string>& layerNames() {
    static std::vector<std::string> names{"Default"};
    return names;
}
}  // namespace

// Replaces the whole list; a layer's position in it becomes its rank, the first being furthest
// back.
void SortingLayers::set(std::vector<std::string> namesBackToFront) {
    layerNames() = std::move(namesBackToFront);
}

int SortingLayers::index(const std::string& name) {
    auto& names = layerNames();
    auto it = std::find(names.begin(), names.end(), name);
    // With {"Back", "Default", "Front"}, "Front" gives 2 and an unknown name gives 1. If "Default"
    // is not registered either, the result is 0.
    if (it == names.end()) it = std::find(names.begin(), names.end(), "Default");
    return it == names.end() ? 0 : int(it - names.begin());
}

// The returned reference is to the shared static list, which a later call may clear and refill, so
// don't keep it across changes to the scene.
const std::vector<Renderer*>& Renderer::enabledInScene() {
    static struct {
        const Runtime* runtime = nullptr;
        std::uint64_t revision = 0;
        std::vector<Renderer*> list;
    } known;
    const Runtime& rt = Runtime::current();
    if (known.runtime == &rt && known.revision == sceneRevision()) return known.list;
    known.list.clear();
    for (const auto& object : rt.objects()) {
        if (object->isDestroyed() || !object->activeInHierarchy()) continue;
        for (const auto& c : object->components())
            if (auto* r = dynamic_cast<Renderer*>(c.get()); r && !r->isDestroyed() && r->enabled())
                known.list.push_back(r);
    }
    known.runtime = &rt;
    known.revision = sceneRevision();
    return known.list;
}

Camera* Camera::main() {
    // A miss is not kept: a camera's tag is set after the camera is made.
    static struct {
        const Runtime* runtime = nullptr;
        std::uint64_t revision = 0;
        Camera* camera = nullptr;
    } known;
    const Runtime& rt = Runtime::current();
    // The order of the tests matters: `known.camera` is null until a camera is found, and the
    // runtime test fails first in that case. The tag is checked again on each call.
    if (known.runtime == &rt && known.revision == sceneRevision() &&
        known.camera->gameObject().tag == "MainCamera")
        return known.camera;
    for (const auto& o : rt.objects()) {
        if (o->isDestroyed() || o->tag != "MainCamera" || !o->activeInHierarchy()) continue;
        if (auto* cam = o->GetComponent<Camera>(); cam && cam->enabled()) {
            known = {&rt, sceneRevision(), cam};
            return cam;
        }
    }
    known.runtime = nullptr;
    return nullptr;
}

float Camera::pixelsPerUnit() const {
    // The view is twice `orthographicSize` high, so 720 pixels at size 5 give 72 pixels per unit.
    // The lower bound keeps a zero or negative size from dividing by zero or flipping the view.
    return float(Screen::height()) / (2.f * std::max(orthographicSize, 1e-4f));
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const Vec3 c = transform().position();
    const float ppu = pixelsPerUnit();
    // The middle of the screen is the camera's position: at 1280 wide and 72 pixels per unit,
    // screen x = 712 lies (712 - 640) / 72 = 1 unit to its right. `WorldToScreenPoint` is the
    // exact inverse.
    return {c.x + (screen.x - Screen::width() * 0.5f) / ppu,
            c.y + (screen.y - Screen::height() * 0.5f) / ppu, c.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec3 c = transform().position();
    const float ppu = pixelsPerUnit();
    return {(world.x - c.x) * ppu + Screen::width() * 0.5f,
            (world.y - c.y) * ppu + Screen::height() * 0.5f, world.z - c.z};
}

int Screen::width() { return Runtime::current().screenWidth(); }
int Screen::height() { return Runtime::current().screenHeight(); }
void Screen::setNeverSleep(bool on) { Runtime::current().neverSleep = on; }
bool Screen::neverSleep() { return Runtime::current().neverSleep; }

}  // namespace engine
