#include "game/rules_shots.h"

#include <cmath>
#include <limits>

#include "engine/scene/GameObject.h"

using namespace engine;

namespace rules {

namespace {

/// Parks everything but ball 1 and puts ball 1 and the cue ball where the shot needs them.
GameObject& setUp(Match& m, Vec2 cueAt, Vec2 ballAt) {
    GameObject& one = m.ball(1);
    m.parkAllBut({&one});
    m.place(one, ballAt);
    m.place(m.cueBall(), cueAt);
    return one;
}

float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
Vec2 unit(Vec2 v) { return v * (1.f / length(v)); }

}  // namespace

Vec3 topMiddlePocket(const Match& m) {
    const Vec3 centre = m.startMarker();
    Vec3 best;
    float bestScore = -std::numeric_limits<float>::max();
    for (const Vec3& p : m.pockets()) {
        const float score = p.y - 4.f * std::fabs(p.x - centre.x) / 10.f;
        if (score > bestScore) bestScore = score, best = p;
    }
    return best;
}

Shot straightPot(Match& m) {
    const Vec3 p = topMiddlePocket(m);
    setUp(m, {p.x, p.y - 2.1f}, {p.x, p.y - 1.3f});
    return {{p.x, p.y}, 12};
}

Shot plainMiss(Match& m) {
    setUp(m, {2.5f, -1.5f}, {2.5f, -0.5f});
    return {{2.5f, 0.f}, 10};
}

Shot noContact(Match& m) {
    const Vec2 from{-2.5f, -1.f};
    m.parkAllBut({});
    m.place(m.cueBall(), from);
    return {{from.x, -5.f}, 6};
}

Shot touchOnly(Match& m) {
    // A hair's gap between the balls, so the softest strokes still make the contact.
    setUp(m, {-2.5f, -1.5f}, {-2.5f, -1.5f + 2 * m.ballRadius() + 0.05f});
    return {{-2.5f, 0.f}, 3};
}

Shot scratchAfterContact(Match& m) {
    const Vec3 p = topMiddlePocket(m);
    const float graze = 0.98f * 2.f * m.ballRadius();
    setUp(m, {p.x, p.y - 2.2f}, {p.x + graze, p.y - 0.7f});
    return {{p.x, p.y}, 14};
}

Shot potAndScratch(Match& m) {
    // A stun shot splits the balls at a right angle, so from a contact point on the circle
    // over the two right-hand corner pockets the object ball runs into the top one and the
    // cue ball into the bottom one, each along the pocket's diagonal.
    Vec3 top = m.pockets().front(), bottom = top;
    for (const Vec3& p : m.pockets()) {
        if (p.x + p.y > top.x + top.y) top = p;
        if (p.x - p.y > bottom.x - bottom.y) bottom = p;
    }
    const Vec2 a{top.x, top.y}, b{bottom.x, bottom.y};
    const Vec2 centre = (a + b) * 0.5f;
    const Vec2 contact = centre - Vec2{length(a - b) * 0.5f, 0};
    const Vec2 toBall = unit(a - contact), toPocket = unit(b - contact);
    const Vec2 ballAt = contact + toBall * (2 * m.ballRadius());
    const Vec2 approach = unit(toBall + toPocket);
    setUp(m, contact - approach * 0.6f, ballAt);
    return {contact, 25};
}

}  // namespace rules
