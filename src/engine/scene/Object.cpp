#include "engine/scene/Object.h"

namespace engine {

namespace {
std::uint64_t gNextSerial = 1;
}

Object::Object() : serial_(gNextSerial++) {}

}  // namespace engine
