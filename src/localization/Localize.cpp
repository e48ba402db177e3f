/*
 * Looks up Key and puts the result on the object's label, or failing that loads it as a picture.
 * An object with both components gets only its text.
 */
#include "localization/Localize.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "localization/Localization.h"

void Localize::LoadKey() {
    if (auto* label = gameObject().GetComponent<engine::Text>()) {
        const std::string text = Localization::Get(Key);
        engine::Log::line(text);
        label->text = text;
        return;
    }
    if (auto* image = gameObject().GetComponent<engine::Image>()) {
        filePath = Localization::Get("FilePath");
        auto sprite = engine::Resources::LoadTexture(filePath + Localization::Get(Key));
        // Assigned only when the texture differs from the current one.
        if (image->sprite != sprite) image->sprite = std::move(sprite);
    }
}
