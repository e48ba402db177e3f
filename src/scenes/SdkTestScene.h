#pragma once

/// Registers "SdkTest": a bare scene whose buttons try the simulated ads and the bridge
/// (banner, alignment, full banner, interstitial, rewarded video, toast). Start it with
/// `--scene SdkTest`.
void registerSdkTestScene();
