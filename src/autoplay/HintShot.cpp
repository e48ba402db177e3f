#include "autoplay/HintShot.h"

#include <algorithm>
#include <cmath>

#include "autoplay/ShotChooser.h"
#include "autoplay/ShotDriver.h"
#include "autoplay/TableView.h"
#include "engine/core/Log.h"
#include "engine/render/Renderers.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "progress/SavedProgress.h"
#include "screen/GameControllerScript.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;
// Over the cloth and the balls, under the real cue's picture.
constexpr float kGhostDepth = -3.f;
constexpr float kCueLength = 5.5f;
constexpr float kCueGap = 0.25f;  // from the cue ball's edge to the tip
// Turning the cue this much further from the hint than it has been counts as aiming away.
constexpr float kAwayDegrees = 3.f;
// Pale blue, so the ghost stands apart from the real cue and the white aim line.
const Color kGhostColour(0.55f, 0.9f, 1, 0.55f);

float wrapDegrees(float d) {
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

/// Where the cue ball's centre is when it touches ball `index` along `direction`, if it does.
std::optional<Vec2> contactPoint(const TableView& view, Vec2 direction, int index) {
    for (const TableView::Ball& b : view.objectBalls) {
        if (b.index != index) continue;
        const Vec2 to = b.at - view.cueBall;
        const float along = to.x * direction.x + to.y * direction.y;
        const float across2 = to.x * to.x + to.y * to.y - along * along;
        const float reach2 = 4 * view.ballRadius * view.ballRadius;
        if (along <= 0 || across2 > reach2) return std::nullopt;
        return view.cueBall + direction * (along - std::sqrt(reach2 - across2));
    }
    return std::nullopt;
}

}  // namespace

void HintShot::Start() {
    GameObject& ghost = GameObject::Create("HintGhost");
    ghost_ = Ref<GameObject>(&ghost);
    GameObject& cue = GameObject::Create("HintCue", &ghost);
    cue_ = &cue.AddComponent<LineRenderer>();
    cue_->width = 0.11f;
    cue_->color = kGhostColour;
    cue_->sortingLayerName = "Aim";
    GameObject& ring = GameObject::Create("HintBall", &ghost);
    ring_ = &ring.AddComponent<LineRenderer>();
    ring_->width = 0.04f;
    ring_->color = kGhostColour;
    ring_->loop = true;
    ring_->sortingLayerName = "Aim";
    ghost.SetActive(false);
}

bool HintShot::request() {
    GameManager& gm = GameManager::Instance();
    CueController* cc = gm.cueController.get();
    if (!cc || !cc->isServer || cc->ballsInMovement || cc->shouldShot) return false;
    if (showing()) return true;
    if (usedFree_ && !SavedProgress::spendCoins(kPrice)) {
        Log::print("hint: ", SavedProgress::coins(), " coins, ", kPrice, " needed");
        if (GameControllerScript* gc = cc->gameControllerScript.get())
            gc->showMessage("HintNoCoins");
        return false;
    }
    usedFree_ = true;

    const TableView view = TableView::ofScene();
    // The best shot as an expert sees it from the geometry alone, without an expert's hand.
    const ShotChooser chooser(*Skill::preset("expert"));
    const ShotPlan plan =
        gm.ballsStriked ? chooser.choose(view, nullptr) : chooser.chooseBreak(view, nullptr);
    Log::print("hint: aim ", plan.aimDegrees, " strength ", plan.strength);
    draw(plan);
    return true;
}

void HintShot::draw(const ShotPlan& plan) {
    const TableView view = TableView::ofScene();
    const float a = plan.aimDegrees * kPi / 180.f;
    const Vec2 d{std::cos(a), std::sin(a)};
    const float r = view.ballRadius;
    const Vec2 tip = view.cueBall - d * (r + kCueGap);
    const Vec2 butt = tip - d * kCueLength;
    cue_->positions = {{tip.x, tip.y, kGhostDepth}, {butt.x, butt.y, kGhostDepth}};

    ring_->positions.clear();
    if (const auto at = contactPoint(view, d, plan.objectBall)) {
        constexpr int points = 40;
        for (int i = 0; i < points; ++i) {
            const float t = 2 * kPi * float(i) / points;
            ring_->positions.push_back(
                {at->x + r * std::cos(t), at->y + r * std::sin(t), kGhostDepth});
        }
    }
    plan_ = plan;
    closestDegrees_ = std::fabs(wrapDegrees(plan.aimDegrees - ShotDriver::cueDegrees()));
    if (GameObject* g = ghost_.get()) g->SetActive(true);
}

void HintShot::hide() {
    plan_.reset();
    if (GameObject* g = ghost_.get()) g->SetActive(false);
}

void HintShot::Update() {
    if (!plan_) return;
    CueController* cc = GameManager::Instance().cueController.get();
    if (!cc || cc->ballsInMovement || cc->shouldShot) {
        hide();
        return;
    }
    const float off = std::fabs(wrapDegrees(plan_->aimDegrees - ShotDriver::cueDegrees()));
    if (off > closestDegrees_ + kAwayDegrees) hide();
    closestDegrees_ = std::min(closestDegrees_, off);
}
