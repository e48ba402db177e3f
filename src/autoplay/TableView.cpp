/*
 * Reads the live scene into plain numbers from which a shot can be planned. `ofScene` takes the
 * limits and pocket mouths from the current table's layout and the ball positions from the
 * `GameManager`. `withBalls` derives views of the same table with other positions, and `onCloth`
 * tests points against its limits.
 */
#include "autoplay/TableView.h"

#include <cmath>

#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/LockZPosition.h"
#include "scenes/Tables.h"
#include "scenes/art/table.h"

using namespace engine;

namespace {

Vec2 flat(const Vec3& v) { return {v.x, v.y}; }

// A ball without a `LockZPosition` counts as out of play.
bool inPlay(GameObject& ball) {
    const LockZPosition* lock = ball.GetComponent<LockZPosition>();
    return ball.activeInHierarchy() && lock && lock->ballActive;
}

}  // namespace

TableView TableView::ofScene() {
    TableView view;
    GameManager& gm = GameManager::Instance();
    if (gm.balls.empty() || !gm.balls[0]) return view;
    const TableLayout layout = loadTable(GlobalGameHandler::TableNumber);
    view.ballRadius = kBallRadius;
    view.xMin = layout.xMin;
    view.xMax = layout.xMax;
    view.yMin = layout.yMin;
    view.yMax = layout.yMax;
    view.handLimits = placementLimits(GlobalGameHandler::TableNumber);

    // The mouths as the table's picture and colliders are laid out: a player aims into the
    // gap between the cushion noses, not at the hole behind it.
    art::TableLook look;
    look.playW = layout.width();
    look.playH = layout.height();
    look.ballRadius = kBallRadius;
    const art::TableGeometry g = art::tableGeometry(look);
    const Vec2 centre = layout.centre();
    for (size_t i = 0; i < g.pockets.size(); ++i) {
        // Cushion i starts at pocket i and the one before it ends there. Adding 5 modulo 6 steps
        // back one without going negative: pocket 0 pairs cushions 5 and 0.
        const Vec2 a = g.cushions[(i + 5) % 6].noseEnd;
        const Vec2 b = g.cushions[i].noseStart;
        const Vec2 mouth{(a.x + b.x) / 2, (a.y + b.y) / 2};
        const Vec2 in = g.pockets[i].centre - mouth;
        const float n = std::hypot(in.x, in.y);
        // The geometry is laid out about the origin, so the mouth is shifted by the table's
        // centre; the direction, a difference of points, needs no shift.
        view.pockets.push_back({mouth + centre, {in.x / n, in.y / n}, g.pockets[i].corner});
    }

    view.cueBall = flat(gm.balls[0]->transform().position());
    // The stored index is the ball's place in `balls`, which differs from its place in
    // `objectBalls` once an earlier ball is out.
    for (size_t i = 1; i < gm.balls.size(); ++i)
        if (GameObject* ball = gm.balls[i].get(); ball && inPlay(*ball))
            view.objectBalls.push_back({int(i), flat(ball->transform().position())});
    return view;
}

TableView TableView::withBalls(Vec2 cue, std::vector<Ball> objects) const {
    TableView view = *this;
    view.cueBall = cue;
    view.objectBalls = std::move(objects);
    return view;
}

bool TableView::onCloth(Vec2 p, float margin) const {
    return p.x >= xMin + margin && p.x <= xMax - margin && p.y >= yMin + margin &&
           p.y <= yMax - margin;
}
