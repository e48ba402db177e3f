/*
 * Dresses one shop item when its scene starts and handles the presses on it. Start compares the
 * item's index with the match state's owned-cue string and current cue index. buyCue then goes by
 * the `own` flag, which takeOwnership sets. The items share the match state's usingCueText, a
 * handle to the label object of the cue in use.
 */
#include "frontend/CueShopController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "localization/Localization.h"
#include "match/GameManager.h"

using namespace engine;

namespace {

/// The table key of the label of the cue in use.
constexpr const char* kUse = "Use";
const Color kLitMark = Color::rgb255(60, 200, 90);

// The smaller of `count` and the list size bounds the loop, so marks past it keep their colour and
// a negative count lights none.
void light(const std::vector<Ref<Image>>& marks, int count) {
    const int n = std::min(count, static_cast<int>(marks.size()));
    for (int i = 0; i < n; ++i)
        if (Image* mark = marks[i].get()) mark->color = kLitMark;
}

void setLabel(const Ref<GameObject>& object, const std::string& text) {
    if (!object) return;
    if (auto* label = object->GetComponent<Text>()) label->text = text;
}

}  // namespace

CueShopController::CueShopController() { registerMethod("buyCue", &CueShopController::buyCue); }

std::string CueShopController::formatPrice(int value) {
    const bool negative = value < 0;
    std::string digits = std::to_string(value);
    // The sign comes off first so that padding and grouping count digits only: -5 becomes 5, then
    // 05, then -05.
    if (negative) digits.erase(0, 1);
    if (digits.size() < 2) digits.insert(0, "0");
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes in where the digits still to come are a multiple of three: for 1500 that is
        // i = 1, with three left, giving 1 500.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    return negative ? "-" + grouped : grouped;
}

void CueShopController::Start() {
    if (priceText) priceText->text = formatPrice(price);
    light(forceIndicators, additionalPower);
    light(aimIndicators, additionalAim);
    light(timeIndicators, additionalTime);
    GameManager& match = GameManager::Instance();
    // The quotes are part of the search, so index 1 does not match inside '12'.
    if (match.ownedCues.find("'" + std::to_string(index) + "'") != std::string::npos)
        takeOwnership();
    if (index == match.cueIndex) {
        match.usingCueText = buttonText ? Ref<GameObject>(&buttonText->gameObject()) : nullptr;
        if (buttonText) buttonText->text = Localization::Get(kUse);
    }
}

void CueShopController::takeOwnership() {
    if (button && blueSprite) button->sprite = blueSprite;
    if (buttonText) buttonText->text = Localization::Get(kUse);
    own = true;
}

void CueShopController::buyCue() {
    GameManager& match = GameManager::Instance();
    if (own) {
        setLabel(match.usingCueText, Localization::Get(kUse));
        match.usingCueText = buttonText ? Ref<GameObject>(&buttonText->gameObject()) : nullptr;
        if (buttonText) buttonText->text = Localization::Get(kUse);
        return;
    }
    if (match.coinsCount < price) {
        if (match.dialog)
            match.dialog->SetActive(true);
        else
            Log::line("CueShopController: no not-enough-coins dialog to show");
        return;
    }
    takeOwnership();
}
