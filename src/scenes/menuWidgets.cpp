/*
 * Makes the parts from which the loading screen and the menu are assembled. The small makers build
 * on one another: picture and backdrop extend box, localized extends label, and button, ball,
 * loadingBar and modal combine them. Boxes ignore the pointer unless a maker turns that on, so
 * decoration does not block the controls beneath it. Parts made later lie over earlier ones, which
 * is why shadows and edges come first. Composite makers return one object for the caller to keep,
 * and tint and clickable rely on the structure that button gives its control.
 */
#include "scenes/menuWidgets.h"

#include "engine/anim/Animator.h"
#include "engine/ui/AspectCover.h"
#include "localization/Localize.h"
#include "scenes/art/balls.h"
#include "scenes/art/once.h"
#include "scenes/menuPictures.h"

using namespace engine;

namespace menuWidgets {

GameObject& canvas(const std::string& name, int sortingOrder) {
    GameObject& g = GameObject::Create(name);
    g.AddComponent<Canvas>().sortingOrder = sortingOrder;
    g.AddComponent<RectTransform>().stretch();
    return g;
}

GameObject& fullScreen(GameObject& parent, const std::string& name) {
    GameObject& g = GameObject::Create(name, &parent);
    g.AddComponent<RectTransform>().stretch();
    return g;
}

// The base of the other image makers. The pointer is switched off here, so a maker that needs
// presses must switch it on again afterwards.
Image& box(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
           Color color, float radius) {
    auto& image = element(parent, name, anchor, offset, size).gameObject().AddComponent<Image>();
    image.color = color;
    image.cornerRadius = radius;
    image.raycastTarget = false;
    return image;
}

Image& picture(GameObject& parent, const std::string& name, std::shared_ptr<Texture> sprite,
               Vec2 anchor, Vec2 offset, Vec2 size, Color color) {
    Image& image = box(parent, name, anchor, offset, size, color);
    image.sprite = std::move(sprite);
    return image;
}

// `shape` serves twice: as the starting size and as the proportions that AspectCover keeps while
// fitting the parent.
Image& backdrop(GameObject& parent, const std::string& name, std::shared_ptr<Texture> sprite,
                Vec2 shape) {
    Image& image = picture(parent, name, std::move(sprite), {0.5f, 0.5f}, {0, 0}, shape);
    image.gameObject().AddComponent<AspectCover>().shape = shape;
    return image;
}

Text& label(GameObject& parent, const std::string& name, const std::string& text, Vec2 anchor,
            Vec2 offset, Vec2 size, int fontSize, Color color, bool bold) {
    auto& t = element(parent, name, anchor, offset, size).gameObject().AddComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.bold = bold;
    return t;
}

// The key doubles as the first text, and the Localize component receives it to look up the real
// wording.
Text& localized(GameObject& parent, const std::string& name, const std::string& key, Vec2 anchor,
                Vec2 offset, Vec2 size, int fontSize, Color color, bool bold) {
    Text& t = label(parent, name, key, anchor, offset, size, fontSize, color, bold);
    t.gameObject().AddComponent<Localize>().Key = key;
    return t;
}

// The dark copy is made first so that it lies behind, 3 to the right and 4 down. Only the front
// label is returned, so changing its text or colour later does not touch the copy.
Text& shadowed(GameObject& parent, const std::string& name, const std::string& key, Vec2 anchor,
               Vec2 offset, Vec2 size, int fontSize, Color color) {
    localized(parent, name + "Shadow", key, anchor, {offset.x + 3, offset.y - 4}, size, fontSize,
              Color(0, 0, 0, 0.6f), true);
    return localized(parent, name, key, anchor, offset, size, fontSize, color, true);
}

GameObject& button(GameObject& parent, const std::string& name, const std::string& captionKey,
                   Vec2 anchor, Vec2 offset, Vec2 size, Color color, std::function<void()> onClick,
                   int fontSize) {
    // Half the height gives fully round ends, but the radius stops at 26: a button 48 high gets
    // 24, one 62 high gets 26.
    const float radius = std::min(size.y * 0.5f, 26.f);
    // The control is its darker lip, with the face on top: hiding it hides both, and the
    // face alone takes the pointer and darkens while held.
    Image& lip = box(parent, name, anchor, {offset.x, offset.y - 5}, size,
                     Color(color.r * 0.42f, color.g * 0.42f, color.b * 0.42f, color.a), radius);
    // Raised by the same 5 that the lip was lowered, so the face ends up exactly at `offset` and
    // the lip shows as a strip beneath it. With an offset of -130 the lip is at -135 and the face
    // at -130.
    Image& face =
        picture(lip.gameObject(), "Face", menuPictures::gloss(), {0.5f, 0.5f}, {0, 5}, size, color);
    face.cornerRadius = radius;
    // Needed because box turned it off; without it the button would get no presses.
    face.raycastTarget = true;
    face.gameObject().AddComponent<Button>().addListener(std::move(onClick));
    if (!captionKey.empty())
        localized(face.gameObject(), "Caption", captionKey, {0.5f, 0.5f}, {0, 0},
                  {size.x - 16, size.y}, fontSize, colors::text, true);
    // The lip is the parent of the face, so the caller can move, hide or tint the control through
    // this one object.
    return lip.gameObject();
}

// The Button sits on the face, a child of the control, so a search of the control alone would miss
// it.
Button* clickable(GameObject& control) { return control.GetComponentInChildren<Button>(); }

// Gives null when no caption is found, as for a button made with an empty key, so the caller has
// to test the result.
Text* caption(GameObject& control) {
    GameObject* c = control.transform().find("Caption");
    return c ? c->GetComponent<Text>() : nullptr;
}

void tint(GameObject& control, Color color) {
    // Repeats the 0.42 factor used in button; the two must stay equal or a tinted control would
    // get a lip of another shade. Alpha is passed on unchanged.
    if (auto* lip = control.GetComponent<Image>())
        lip->color = Color(color.r * 0.42f, color.g * 0.42f, color.b * 0.42f, color.a);
    if (Button* face = clickable(control))
        if (auto* image = face->gameObject().GetComponent<Image>()) image->color = color;
}

GameObject& ball(GameObject& parent, const std::string& name, int number, Vec2 anchor, Vec2 offset,
                 float diameter) {
    // A sibling of the ball and not its child, since a child would be drawn over the body. The
    // returned object therefore does not include it.
    box(parent, name + "Shadow", anchor, {offset.x + diameter * 0.06f, offset.y - diameter * 0.1f},
        {diameter, diameter}, Color(0, 0, 0, 0.45f), diameter * 0.5f);
    Image& body = box(parent, name, anchor, offset, {diameter, diameter}, art::ballColor(number),
                      diameter * 0.5f);
    // Number 0 gets neither disc nor number, only the coloured body and the shine. For the others
    // the disc is half as wide as the ball: a diameter of 60 gives a disc of 30 and a font size of
    // 18.
    if (number > 0) {
        const float disc = diameter * 0.5f;
        box(body.gameObject(), "NumberDisc", {0.5f, 0.5f}, {0, 0}, {disc, disc},
            Color::rgb255(250, 248, 240), disc * 0.5f);
        label(body.gameObject(), "Number", std::to_string(number), {0.5f, 0.5f}, {0, 0},
              {disc, disc}, int(disc * 0.62f), Color::rgb255(20, 20, 24), true);
    }
    // Made last so that the highlight also lies over the number.
    picture(body.gameObject(), "Shine", art::once(art::ballHighlight), {0.5f, 0.5f}, {0, 0},
            {diameter, diameter});
    return body.gameObject();
}

GameObject& loadingBar(GameObject& parent, Vec2 offset, float seconds, bool loop) {
    constexpr int kSegments = 24;
    constexpr float kSegmentW = 18.f, kGap = 5.f, kHeight = 16.f;
    // One gap before each segment and one after the last: 24 * 23 + 5 = 557.
    const float width = kSegments * (kSegmentW + kGap) + kGap;
    Image& track = box(parent, "LoadingBar", {0.5f, 0.5f}, offset, {width, kHeight + 10},
                       Color(0, 0, 0, 0.55f), (kHeight + 10) * 0.5f);
    // The segments light one after another: one Active track each on the bar's animator.
    AnimationClip fill;
    fill.length = seconds;
    fill.loop = loop;
    for (int i = 0; i < kSegments; ++i) {
        const std::string name = "Segment" + std::to_string(i);
        // Centres are measured from the middle of the track: the first is at -278.5 + 5 + 9 =
        // -264.5 and the last at 264.5, so the row is symmetrical.
        const float x = -width * 0.5f + kGap + kSegmentW * 0.5f + i * (kSegmentW + kGap);
        box(track.gameObject(), name, {0.5f, 0.5f}, {x, 0}, {kSegmentW, kHeight}, colors::gold,
            kHeight * 0.3f)
            .gameObject()
            .SetActive(false);
        AnimationTrack on;
        // The path is the segment's name under the animator's object, so it must match the name
        // given to the box above.
        on.path = name;
        on.property = AnimationTrack::Property::Active;
        // Dividing by one more than the number of segments leaves time at both ends. Over 2.5
        // seconds the first lights at 0.1 and the last at 2.4, so the full bar is seen before the
        // clip ends or loops.
        const float at = seconds * float(i + 1) / float(kSegments + 1);
        // The red channel carries the on or off value. Holding 0 up to `at` and reaching 1 only
        // 0.001 seconds later makes a sharp switch, and the key at 0 turns the segment off again
        // when the clip loops.
        on.keys = {{0, Color(0, 0, 0)}, {at, Color(0, 0, 0)}, {at + 0.001f, Color(1, 0, 0)}};
        fill.tracks.push_back(on);
    }
    auto& animator = track.gameObject().AddComponent<Animator>();
    animator.addState("Fill", fill);
    animator.setDefaultState("Fill");
    return track.gameObject();
}

// Builds the window from back to front: dim backdrop, edge, card, title. Callers add their content
// to the returned card and use its parent to show or hide the whole window.
GameObject& modal(GameObject& canvas, const std::string& name, const std::string& titleKey,
                  Vec2 size) {
    GameObject& window = fullScreen(canvas, name);
    auto& backdrop = window.AddComponent<Image>();
    backdrop.color = Color(0, 0, 0, 0.62f);
    // Being 6 larger than the card, it shows as a border of 3 on each side.
    box(window, "Edge", {0.5f, 0.5f}, {0, 0}, {size.x + 6, size.y + 6}, colors::cardEdge, 24.f);
    Image& card = box(window, "Card", {0.5f, 0.5f}, {0, 0}, size, colors::window, 22.f);
    // Presses on the card between its controls stop here instead of reaching what lies behind.
    card.raycastTarget = true;
    shadowed(card.gameObject(), "Title", titleKey, {0.5f, 1.f}, {0, -44}, {size.x - 40, 56}, 36,
             colors::gold);
    // Hidden before the caller adds its content, so a window is not seen until something activates
    // it.
    window.SetActive(false);
    return card.gameObject();
}

}  // namespace menuWidgets
