/*
 * Lays out UI rectangles in screen pixels and routes presses to buttons. `screenRect` recurses
 * through the parents down from the canvas area, scaling canvas pixels on the way. Pointer queries
 * walk the drawing order from front to back and test those rectangles, so what is drawn on top
 * takes the press. A press remembers its button in shared state, and the matching release decides
 * whether it becomes a click.
 */
#include "engine/ui/UI.h"

#include <algorithm>

#include "engine/app/Runtime.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UiInput.h"

namespace engine {

// A 900x1600 screen gets a band 675 high starting at y = 462.5; a 1600x900 one is wide enough and
// is used whole.
Rect Canvas::landscapeArea() {
    const float w = float(Screen::width()), h = float(Screen::height());
    const float bandHeight = std::min(h, w / kNarrowestAspect);
    return {0, (h - bandHeight) * 0.5f, w, bandHeight};
}

Rect Canvas::area() const {
    if (scaleWithScreen) return landscapeArea();
    return {0, 0, float(Screen::width()), float(Screen::height())};
}

// The smaller ratio lets the reference screen fit both ways: an area of 1600x1200 against 1280x720
// gives min(1.25, 1.67) = 1.25.
float Canvas::scaleFactor() const {
    if (!scaleWithScreen) return 1.f;
    const Rect a = landscapeArea();
    return std::min(a.w / referenceWidth, a.h / referenceHeight);
}

// With full anchors `sizeDelta` is what the insets take away, and the centre shifts by half their
// difference. Left 10 and right 30 in a parent 200 wide give width 160 and shift -10, so the
// element spans 10 to 170.
void RectTransform::stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    sizeDelta = {-(left + right), -(bottom + top)};
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

// The search begins at this object, so an element on the canvas itself finds it, and the nearest
// canvas wins.
Canvas* RectTransform::canvas() const {
    for (GameObject* g = &gameObject(); g; g = g->transform().parent())
        if (auto* c = g->GetComponent<Canvas>()) return c;
    return nullptr;
}

Rect RectTransform::screenRect() const {
    const Canvas* c = canvas();
    Rect parent = c ? c->area() : Rect{0, 0, float(Screen::width()), float(Screen::height())};
    GameObject* p = gameObject().transform().parent();
    // An object with its own canvas ignores its parent's rectangle. A parent without a
    // `RectTransform` leaves the canvas area in place; rectangles further up are not looked for.
    if (p && !gameObject().GetComponent<Canvas>())
        if (auto* pr = p->GetComponent<RectTransform>()) parent = pr->screenRect();
    const float s = c ? c->scaleFactor() : 1.f;
    const float minX = parent.x + anchorMin.x * parent.w, maxX = parent.x + anchorMax.x * parent.w;
    const float minY = parent.y + anchorMin.y * parent.h, maxY = parent.y + anchorMax.y * parent.h;
    // With both anchors at 0.5 in a parent 800 wide, `sizeDelta.x` 100 and scale 1.25, the width
    // is 125 and a centred pivot puts the left edge at 337.5.
    const float w = (maxX - minX) + sizeDelta.x * s;
    const float h = (maxY - minY) + sizeDelta.y * s;
    const float px = minX + (maxX - minX) * pivot.x + anchoredPosition.x * s;
    const float py = minY + (maxY - minY) * pivot.y + anchoredPosition.y * s;
    return {px - pivot.x * w, py - pivot.y * h, w, h};
}

void Button::click() {
    if (!interactable) return;
    // Iterates over a copy, since a handler may add or remove listeners and so invalidate the
    // iteration.
    for (auto& fn : std::vector(onClick)) fn();
}

namespace {

// An inactive object drops its whole subtree, while a disabled graphic drops only itself. Parents
// go in before their children, which puts children on top.
void collect(GameObject& g, std::vector<Graphic*>& out) {
    if (!g.activeInHierarchy()) return;
    for (auto* gr : g.GetComponents<Graphic>())
        if (gr->enabled()) out.push_back(gr);
    for (const auto& child : g.transform().children())
        if (GameObject* c = child.get()) collect(*c, out);
}

Graphic* topmostAt(Vec2 p) {
    const auto order = UiInput::drawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget) continue;
        auto* rt = g->gameObject().GetComponent<RectTransform>();
        if (rt && rt->screenRect().contains(p)) return g;
    }
    return nullptr;
}

// Climbing lets a picture inside a button press that button; disabled buttons are passed over.
Button* buttonOf(GameObject* g) {
    for (; g; g = g->transform().parent())
        if (auto* b = g->GetComponent<Button>(); b && b->enabled()) return b;
    return nullptr;
}

Ref<Button>& pressedButton() {
    static Ref<Button> button;
    return button;
}

}  // namespace

std::vector<Graphic*> UiInput::drawOrder() {
    // The canvases, in creation order, and the graphics of each are found again only when the
    // scene's make-up changes; their sorting orders are read every time.
    struct Tree {
        Canvas* canvas;
        std::vector<Graphic*> graphics;
    };
    static struct {
        const Runtime* runtime = nullptr;
        std::uint64_t revision = 0;
        std::vector<Tree> trees;
        size_t graphics = 0;
    } known;
    const Runtime& rt = Runtime::current();
    // The cached raw pointers are used only while both runtime and scene revision match, so a
    // change of the scene must raise the revision before the next call here.
    if (known.runtime != &rt || known.revision != sceneRevision()) {
        known.trees.clear();
        known.graphics = 0;
        for (const auto& o : rt.objects()) {
            if (o->isDestroyed() || !o->activeInHierarchy()) continue;
            if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) {
                known.trees.push_back({c, {}});
                collect(c->gameObject(), known.trees.back().graphics);
                known.graphics += known.trees.back().graphics.size();
            }
        }
        known.runtime = &rt;
        known.revision = sceneRevision();
    }
    std::vector<const Tree*> trees;
    trees.reserve(known.trees.size());
    for (const Tree& t : known.trees) trees.push_back(&t);
    // A stable sort keeps creation order among canvases of equal `sortingOrder`.
    std::stable_sort(trees.begin(), trees.end(), [](const Tree* a, const Tree* b) {
        return a->canvas->sortingOrder < b->canvas->sortingOrder;
    });
    std::vector<Graphic*> out;
    out.reserve(known.graphics);
    for (const Tree* t : trees) out.insert(out.end(), t->graphics.begin(), t->graphics.end());
    return out;
}

bool UiInput::press(Vec2 screen) {
    Graphic* g = topmostAt(screen);
    if (!g) return false;
    Button* b = buttonOf(&g->gameObject());
    if (b && b->interactable) {
        b->pressed_ = true;
        pressedButton() = Ref<Button>(b);
    }
    // The press counts as taken even without a usable button, so a plain panel also shields what
    // lies behind it.
    return true;
}

void UiInput::release(Vec2 screen) {
    Button* b = pressedButton().get();
    // Cleared before anything else, so no press outlives its release, even when the button is gone
    // or the pointer has slid off it.
    pressedButton() = nullptr;
    if (!b) return;
    b->pressed_ = false;
    Graphic* g = topmostAt(screen);
    if (g && buttonOf(&g->gameObject()) == b) b->click();
}

bool UiInput::over(Vec2 screen) { return topmostAt(screen) != nullptr; }

}  // namespace engine
