#pragma once

/// Puts the frame-rate readout in the top-left corner for the rest of the run (--fps).
void showFpsReadout();
