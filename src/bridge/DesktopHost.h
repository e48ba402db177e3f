#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bridge/GameSdkTestUI.h"
#include "bridge/SimulatedToast.h"
#include "bridge/SimulatedVideo.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Ref.h"

/// The desktop's stand-in for the phone's host activity: it serves the bridge's host calls
/// on screen. Banners and interstitials are the simulator's, a rewarded video counts down
/// and reports success to "Sdk" when watched to the end, and toasts show for a moment.
/// Services the desktop has no counterpart for are logged. Everything runs on the game's
/// main thread, which is also the desktop's interface thread.
class DesktopHost : public engine::HostActivity {
public:
    void call(const std::string& method, const std::vector<engine::BoxedArg>& args) override;
    void runOnUiThread(std::function<void()> task) override;
    void showToast(const std::string& text, int length) override;

    /// The simulator serving the banner and the interstitial (made on first use, kept
    /// across scene loads).
    GameSdkTestUI& simulator();

private:
    engine::Ref<GameSdkTestUI> simulator_;
    engine::Ref<SimulatedVideo> video_;
    engine::Ref<SimulatedToast> toast_;
};
