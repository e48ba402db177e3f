#pragma once

#include "scenes/art/shapes.h"

namespace art {

/// A bold rounded font for the numbers on the balls, drawn as strokes so it scales to any
/// size and anti-aliases through its distance field.
///
/// Units: a digit is 1 tall, centred on the origin, y growing UP (flip y when drawing on a
/// canvas). `numberDistance` lays out 0 to 99 centred on the origin; 6 and 9 get the usual
/// underline so they read the right way up on a turning ball.

/// Signed distance to the strokes of `number` (negative inside the ink).
float numberDistance(int number, Vec2 p);

}  // namespace art
