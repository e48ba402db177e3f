#include "bridge/SimulatedToast.h"

#include <algorithm>

#include "bridge/overlay.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

constexpr int kFontSize = 26;

/// A rough width of `text` on screen: the toast's background only needs to hold it, and
/// wide (CJK) characters take about twice the room of Latin ones.
float textWidth(const std::string& text) {
    float width = 0;
    for (unsigned char c : text) {
        if (c < 0x80)
            width += kFontSize * 0.55f;
        else if (c >= 0xC0)
            width += kFontSize * 1.0f;  // a lead byte starts a wide glyph
    }
    return width;
}

}  // namespace

SimulatedToast& SimulatedToast::show(GameObject& canvas, const std::string& text, int length) {
    const float screenW = float(Screen::width());
    const float w = std::min(textWidth(text) + 48, screenW - 40);
    const float h = kFontSize + 28.f;

    GameObject& toast = GameObject::Create("toastMsg", &canvas);
    auto& rect = toast.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.anchoredPosition = {(screenW - w) / 2, std::max(120.f, Screen::height() / 6.f)};
    rect.sizeDelta = {w, h};
    auto& background = toast.AddComponent<Image>();
    background.color = Color(0.13f, 0.13f, 0.13f, 0.88f);
    background.cornerRadius = h / 2;
    background.raycastTarget = false;

    GameObject& label = GameObject::Create("toastText", &toast);
    label.AddComponent<RectTransform>().stretch();
    overlay::label(label, text.c_str(), kFontSize);

    auto& self = toast.AddComponent<SimulatedToast>();
    self.remaining = length == 1 ? kLongSeconds : kShortSeconds;
    toast.transform().setAsLastSibling();
    return self;
}

void SimulatedToast::Update() {
    remaining -= Time::deltaTime();
    if (remaining <= 0) GameObject::Destroy(&gameObject());
}
