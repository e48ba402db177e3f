/*
 * Hands out serial numbers and counts scene revisions, using two unlocked counters shared
 * program-wide.
 */
#include "engine/scene/Object.h"

namespace engine {

namespace {
std::uint64_t gNextSerial = 1;
std::uint64_t gSceneRevision = 1;
}  // namespace

Object::Object() : serial_(gNextSerial++) {}

std::uint64_t sceneRevision() { return gSceneRevision; }
void sceneChanged() { ++gSceneRevision; }

}  // namespace engine
