/*
 * Caches textures by the painter's function address; a null result is not kept, so the next call
 * paints again.
 */
#include "scenes/art/once.h"

#include <map>

namespace art {

std::shared_ptr<engine::Texture> once(std::shared_ptr<engine::Texture> (*paint)()) {
    static std::map<std::shared_ptr<engine::Texture> (*)(), std::shared_ptr<engine::Texture>>
        painted;
    auto& picture = painted[paint];
    if (!picture) picture = paint();
    return picture;
}

}  // namespace art
