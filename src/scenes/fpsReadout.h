#pragma once

/// Puts the frame-rate readout in the bottom-left corner, above the banner, for the rest
/// of the run (--fps).
void showFpsReadout();
