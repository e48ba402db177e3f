#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/UI.h"

/// A simulated rewarded video for the desktop stand-in host: a full-screen panel with a
/// countdown, a progress bar and a close button. Watched to the end it tells the bridge, as the
/// native host does, by sending SdkCallVideoSuccess to "Sdk"; closed early it sends nothing.
class SimulatedVideo : public engine::Behaviour {
public:
    static constexpr float kSeconds = 5.f;

    /// Puts a new video in front of everything else on `canvas`.
    static SimulatedVideo& show(engine::GameObject& canvas);

    void Update() override;
    /// Ends the video before its end: no reward.
    void close();

    float remaining = kSeconds;  ///< game seconds until the reward

private:
    void showRemaining();
    engine::Ref<engine::Text> countdown_;
    engine::Ref<engine::RectTransform> played_;  ///< the bar of the part already played
};
