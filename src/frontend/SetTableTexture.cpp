/*
 * Puts the chosen table's picture on this object and on `downside` when the scene starts.
 */
#include "frontend/SetTableTexture.h"

#include "engine/core/Log.h"
#include "engine/render/Renderers.h"
#include "match/GlobalGameHandler.h"
#include "progress/SavedProgress.h"

using namespace engine;

namespace {

void showPicture(GameObject* object, const std::shared_ptr<Texture>& picture) {
    if (!object) return;
    // The two renderer checks are independent, so an object with both kinds gets the picture on
    // both.
    if (auto* sprite = object->GetComponent<SpriteRenderer>()) sprite->sprite = picture;
    if (auto* mesh = object->GetComponent<MeshRenderer>(); mesh && mesh->material)
        mesh->material->mainTexture = picture;
}

}  // namespace

void SetTableTexture::Start() {
    // The first-run game overrides the stored table: with TableNumber 2 it still uses entry 0.
    const int table = SavedProgress::firstTime() ? 0 : GlobalGameHandler::TableNumber;
    if (table < 0 || table >= static_cast<int>(sprites.size())) {
        Log::print("SetTableTexture: no picture for table ", table, "; the picture stays");
        return;
    }
    showPicture(&gameObject(), sprites[table]);
    showPicture(downside.get(), sprites[table]);
}
