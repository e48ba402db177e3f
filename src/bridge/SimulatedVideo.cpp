/*
 * Stands in for a rewarded video with a timer on a panel. show builds the panel, puts this
 * component on it and fills in the references to the countdown and the bar; Update then counts
 * down, redraws both and, at the end, reports success. Since the component sits on the panel,
 * destroying its own object removes the whole video, whether it ran out or was closed.
 */
#include "bridge/SimulatedVideo.h"

#include <cmath>
#include <string>

#include "bridge/overlay.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "localization/Localization.h"

using namespace engine;

SimulatedVideo& SimulatedVideo::show(GameObject& canvas) {
    const float w = float(Screen::width());
    const float h = float(Screen::height());

    GameObject& panel = GameObject::Create("videoImg", &canvas);
    panel.AddComponent<RectTransform>().stretch();
    panel.AddComponent<Image>().color = Color::rgb255(24, 26, 36);
    auto& video = panel.AddComponent<SimulatedVideo>();

    overlay::label(overlay::element("videoText", panel, w / 2 - 250, h / 2, 500, 60).gameObject(),
                   Localization::Get("AdVideo").c_str(), 40, Color::white());
    video.countdown_ = &overlay::label(
        overlay::element("videoCountdown", panel, w / 2 - 250, h / 2 - 70, 500, 40).gameObject(),
        "", 28, Color::rgb255(255, 214, 102));
    overlay::element("videoTrack", panel, 0, 0, w, 8).gameObject().AddComponent<Image>().color =
        Color::rgb255(70, 74, 90);
    RectTransform& played = overlay::element("videoPlayed", panel, 0, 0, 0, 8);
    played.gameObject().AddComponent<Image>().color = Color::rgb255(255, 214, 102);
    video.played_ = &played;
    // Draws the starting state, 5 seconds and an empty bar, without waiting for the first Update.
    // Both references must be set by now, as showRemaining skips a missing one.
    video.showRemaining();

    RectTransform& close = overlay::element("videoCloseBtn", panel, w - 100, h - 100, 50, 50);
    close.gameObject().AddComponent<Image>().color = Color::rgb255(200, 200, 200);
    close.gameObject().AddComponent<Button>().addListener([self = Ref<SimulatedVideo>(&video)] {
        if (SimulatedVideo* v = self.get()) v->close();
    });
    GameObject& closeText = GameObject::Create("videoCloseText", &close.gameObject());
    closeText.AddComponent<RectTransform>().stretch();
    overlay::label(closeText, "X", 25, Color::black());

    panel.transform().setAsLastSibling();
    return video;
}

void SimulatedVideo::Update() {
    remaining -= Time::deltaTime();
    // The frame that reaches zero or passes it skips the redraw, so the bar is never drawn wider
    // than the screen.
    if (remaining > 0) {
        showRemaining();
        return;
    }
    Log::line("simulated video watched to the end");
    Platform::sendMessage("Sdk", "SdkCallVideoSuccess");
    GameObject::Destroy(&gameObject());
}

void SimulatedVideo::close() {
    Log::line("simulated video closed early: no reward");
    GameObject::Destroy(&gameObject());
}

// Rounds the seconds up, so 4.2 left reads 5 and the count does not show 0 while the video runs.
// The bar grows with the part played: with 2 of 5 seconds left on a screen 1280 wide it is 768.
void SimulatedVideo::showRemaining() {
    if (Text* t = countdown_.get())
        t->text =
            Localization::Format("AdVideoCountdown", std::to_string(int(std::ceil(remaining))));
    if (RectTransform* bar = played_.get())
        bar->sizeDelta.x = float(Screen::width()) * (1 - remaining / kSeconds);
}
