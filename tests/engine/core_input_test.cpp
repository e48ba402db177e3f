/*
 * Checks the route from raw pointer events to game code, and the two parsers that feed a run:
 * input scripts and the command line. The Harness queues presses, moves and releases, and a step
 * delivers them, so each assertion about input follows a step or a drag. Scene shapes are picked
 * through a camera and their colliders, while interface elements come first. The small builders
 * below set up the camera and targets that the picking tests share.
 */
#include <gtest/gtest.h>

#include "engine/app/InputScript.h"
#include "engine/app/LaunchOptions.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "helpers/Harness.h"

using namespace engine;
using testing_support::Harness;

namespace {

/// Records the pointer hooks it receives, in order.
class PointerLog : public Behaviour {
public:
    void OnMouseDown() override { events.push_back("down"); }
    void OnMouseDrag() override {
        // Consecutive drags collapse into one entry, so the expected log does not depend on how
        // many frames a drag lasts.
        if (events.empty() || events.back() != "drag") events.push_back("drag");
    }
    void OnMouseUp() override { events.push_back("up"); }
    std::vector<std::string> events;
};

GameObject& makeCamera() {
    GameObject& cam = GameObject::Create("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().localPosition = {0, 0, -10};
    cam.AddComponent<Camera>().orthographicSize = 6;
    return cam;
}

PointerLog& makeTarget(const std::string& name, Vec3 at) {
    GameObject& g = GameObject::Create(name);
    g.transform().localPosition = at;
    // The pointer finds a shape through its collider, so a target needs no renderer.
    g.AddComponent<SphereCollider>().radius = 0.5f;
    return g.AddComponent<PointerLog>();
}

TEST(CoreInput, PointerEventsReachTheFrontMostShapeUnderThePointer) {
    Harness h;
    makeCamera();
    auto& front = makeTarget("front", {2, 1, -1});
    auto& back = makeTarget("back", {2, 1, 1});
    auto& elsewhere = makeTarget("elsewhere", {-3, 0, 0});
    h.step();
    // The camera sits at z -10 and is orthographic, so both shapes at x 2, y 1 project to this
    // same point; the one at z -1 is nearer.
    const Vec2 at = h.toScreen({2, 1, 0});
    h.drag(at, at + Vec2{300, 0}, 5);
    // The drag ends 300 pixels away from its start, yet the release still goes to the shape that
    // took the press.
    EXPECT_EQ(front.events, (std::vector<std::string>{"down", "drag", "up"}));
    EXPECT_TRUE(back.events.empty());
    EXPECT_TRUE(elsewhere.events.empty());
}

TEST(CoreInput, TheInterfaceTakesThePointerBeforeSceneShapes) {
    Harness h;
    makeCamera();
    // The shape sits at the world origin, in the middle of the view and so right behind the
    // button; without the interface's priority it would log the press.
    auto& shape = makeTarget("shape", {0, 0, 0});
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& buttonObject = GameObject::Create("Button", &canvas);
    auto& rect = buttonObject.AddComponent<RectTransform>();
    rect.sizeDelta = {200, 100};
    buttonObject.AddComponent<Image>();
    int clicks = 0;
    buttonObject.AddComponent<Button>().addListener([&] { ++clicks; });
    h.step();
    const Vec2 centre{640, 360};
    h.press(centre);
    h.step();
    h.release(centre);
    h.step();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(shape.events.empty());

    // A press that leaves the button before release does not click it.
    h.drag(centre, {10, 10}, 3);
    EXPECT_EQ(clicks, 1);
}

TEST(CoreInput, AxesMeasureThisFramesMovementAndAPressIsNoMovement) {
    Harness h;
    h.press({100, 100});
    h.step();
    EXPECT_TRUE(Input::GetMouseButtonDown());
    // The pointer has just appeared at (100, 100); counting that as movement would make the first
    // touch jerk whatever follows the axes.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);
    h.move({130, 90});
    h.step();
    EXPECT_FALSE(Input::GetMouseButtonDown());
    EXPECT_TRUE(Input::GetMouseButton());
    // From (100, 100) to (130, 90) is 30 right and 10 down, scaled by the axis factor.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 30 * Input::axisScale());
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -10 * Input::axisScale());
    h.release({130, 90});
    h.back();
    h.step();
    EXPECT_TRUE(Input::GetMouseButtonUp());
    EXPECT_TRUE(Input::backReleased());
    h.step();
    // The back signal lasts a single frame, so one key press cannot be handled twice.
    EXPECT_FALSE(Input::backReleased());
}

TEST(CoreInput, InputScriptsReadEventsAndNameTheirBadLine) {
    std::string error;
    auto script = InputScript::parse("# break\n0.5 press 100 200\n0.6 move 110 200\n\n"
                                     "0.7 release 110 200\n1 back\n",
                                     720, error);
    ASSERT_TRUE(script) << error;
    // The comment and the blank line give no entries: six lines hold four events.
    ASSERT_EQ(script->entries().size(), 4u);
    EXPECT_EQ(script->entries()[0].event.kind, InputEvent::Kind::Press);
    // Scripts count y from the top and the engine from the bottom: 720 - 200 = 520.
    EXPECT_FLOAT_EQ(script->entries()[0].event.screen.y, 520) << "rows count from the top";

    // In turn: a missing coordinate, a time that is no number, an unknown verb, an extra value and
    // a negative time.
    for (const char* bad : {"0.5 press 100\n", "x press 1 2\n", "0.5 tap 1 2\n",
                            "0.5 press 1 2 3\n", "-1 back\n"}) {
        const std::string text = std::string("0.1 back\n") + bad;
        EXPECT_FALSE(InputScript::parse(text, 720, error)) << bad;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

TEST(CoreInput, CommandLineRejectsWrongFlagsWithExitCodeTwo) {
    // Starting at -1 shows that the parser itself writes the 0 on success.
    int code = -1;
    const char* good[] = {"cushion", "--headless", "--seconds", "5", "--size", "2340x1080",
                          "--lang", "zh", "--level", "4"};
    auto o = parseCommandLine(10, good, code);
    ASSERT_TRUE(o);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->width, 2340);
    EXPECT_EQ(o->level, 4);

    const std::vector<std::vector<const char*>> bad = {
        {"cushion", "--bogus"},           {"cushion", "--size", "big"},
        {"cushion", "--seconds", "-1"},   {"cushion", "--lang", "fr"},
        {"cushion", "--level", "0"},      {"cushion", "--input", "/no/such/file"},
        {"cushion", "--frames", "many"},
    };
    // The rejected flags print their messages to stderr; capturing them keeps the test's own
    // output readable.
    testing::internal::CaptureStderr();
    for (const auto& args : bad) {
        EXPECT_FALSE(parseCommandLine(int(args.size()), args.data(), code)) << args[1];
        EXPECT_EQ(code, 2) << args[1];
    }
    testing::internal::GetCapturedStderr();
}

}  // namespace
