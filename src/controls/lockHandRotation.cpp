/*
 * Writes the identity rotation on each Update, undoing turns made since.
 */
#include "controls/lockHandRotation.h"

using namespace engine;

void lockHandRotation::Update() { transform().setRotation(Quat::identity()); }
