// Contact and trigger bookkeeping of the physics world: pairs are recorded during the tick's
// Bullet steps, compared with the last tick's, and reported to behaviours after the tick.

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

// A manifold point this close (scene units), or one that took an impulse, is a touch.
constexpr btScalar kTouchDistance = 1e-4f;
// A ball whose centre is this near a catch trigger is inside it (the catch's own reach,
// with room for rounding).
constexpr btScalar kCatchInside = 1e-4f;

Collider::Impl* colliderOf(const btCollisionObject* object, int childIndex) {
    if (object->getUserIndex2() == kStaticTag)
        return static_cast<Collider::Impl*>(object->getUserPointer());
    auto* b = static_cast<Rigidbody::Impl*>(object->getUserPointer());
    if (b->parts.empty()) return nullptr;
    if (b->parts.size() > 1 && childIndex >= 0 && childIndex < int(b->parts.size()))
        return b->parts[childIndex];
    return b->parts[0];
}

btVector3 velocityOf(const Collider::Impl& c) {
    return c.body ? c.body->stepStartVelocity : btVector3(0, 0, 0);
}

bool involves(const PairKey& key, std::uint64_t serial) {
    return key.lo == serial || key.hi == serial;
}

/// Calls `fn` on every active and enabled component of the collider's object, walking a
/// snapshot and stopping if the object goes.
template <class Fn>
void deliver(Collider& self, Fn&& fn) {
    GameObject& go = self.gameObject();
    if (go.isDestroyed()) return;
    Ref<GameObject> guard(&go);
    for (const auto& c : std::vector(go.components())) {
        if (!guard) return;
        if (c->isActiveAndEnabled()) fn(*c);
    }
}

enum class TriggerCall { Enter, Stay, Exit };

void call(Component& c, TriggerCall kind, Collider& other) {
    switch (kind) {
        case TriggerCall::Enter:
            c.OnTriggerEnter(other);
            break;
        case TriggerCall::Stay:
            c.OnTriggerStay(other);
            break;
        case TriggerCall::Exit:
            c.OnTriggerExit(other);
            break;
    }
}

void deliverTrigger(const ColliderPair& pair, TriggerCall kind) {
    Collider* a = pair.a.get();
    Collider* b = pair.b.get();
    if (!a || !b) return;
    deliver(*a, [&](Component& c) {
        if (pair.b) call(c, kind, *b);
    });
    if (!pair.a) return;
    deliver(*b, [&](Component& c) {
        if (pair.a) call(c, kind, *a);
    });
}

void deliverContact(const ContactEvent& e) {
    Collider* a = e.pair.a.get();
    Collider* b = e.pair.b.get();
    if (!a || !b) return;
    Collision toA{b,           &b->gameObject(),          e.velocityA,
                  e.velocityB, e.velocityA - e.velocityB, e.point};
    deliver(*a, [&](Component& c) {
        if (e.pair.b) c.OnCollisionEnter(toA);
    });
    if (!e.pair.a || !e.pair.b) return;
    Collision toB{a,           &a->gameObject(),          e.velocityB,
                  e.velocityA, e.velocityB - e.velocityA, e.point};
    deliver(*b, [&](Component& c) {
        if (e.pair.a) c.OnCollisionEnter(toB);
    });
}

}  // namespace

ColliderPair ColliderPair::of(Collider& x, Collider& y) {
    Collider* lo = x.serial() < y.serial() ? &x : &y;
    Collider* hi = lo == &x ? &y : &x;
    return {Ref<Collider>(lo), Ref<Collider>(hi), {lo->serial(), hi->serial()}};
}

void PhysicsWorld::Impl::recordContacts() {
    for (Rigidbody::Impl* b : bodies) b->touched = false;
    const int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        int nearest = 0;
        bool pushed = false;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() < m->getContactPoint(nearest).getDistance()) nearest = j;
            pushed |= p.getAppliedImpulse() > 0;
        }
        const btManifoldPoint& p = m->getContactPoint(nearest);
        if (p.getDistance() > kTouchDistance && !pushed) continue;
        Collider::Impl* c0 = colliderOf(m->getBody0(), p.m_index0);
        Collider::Impl* c1 = colliderOf(m->getBody1(), p.m_index1);
        if (!c0 || !c1) continue;
        if (c0->body) c0->body->touched = true;
        if (c1->body) c1->body->touched = true;
        const ColliderPair pair = ColliderPair::of(c0->owner, c1->owner);
        if (!touching.insert(pair.key).second || touchingLastTick.count(pair.key)) continue;
        // The velocities from before this Bullet step: before the contact's impulse.
        const bool c0First = pair.a.get() == &c0->owner;
        const btVector3 v0 = velocityOf(*c0), v1 = velocityOf(*c1);
        contactEvents.push_back(
            {pair, fromBt(c0First ? v0 : v1), fromBt(c0First ? v1 : v0),
             fromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f)});
    }
}

void PhysicsWorld::Impl::locateBalls() {
    ballsAt.clear();
    for (Rigidbody::Impl* b : bodies)
        if (b->isBall()) ballsAt.push_back({b, b->ballCenter(), b->ballRadius()});
}

void PhysicsWorld::Impl::measureOverlap() {
    locateBalls();
    for (size_t i = 0; i < ballsAt.size(); ++i) {
        const BallAt& a = ballsAt[i];
        for (size_t j = i + 1; j < ballsAt.size(); ++j) {
            const BallAt& b = ballsAt[j];
            // Only overlapping pairs can deepen the worst overlap, which starts at zero.
            const btScalar radii = a.radius + b.radius;
            const btScalar dist2 = (b.center - a.center).length2();
            if (dist2 >= radii * radii || !layersCollide(a.body->layer, b.body->layer)) continue;
            const btScalar depth = radii - std::sqrt(dist2);
            stats.worstOverlap = std::max(stats.worstOverlap, float(depth));
        }
    }
}

void PhysicsWorld::Impl::recordOverlap(Collider::Impl& trigger, Collider::Impl& other) {
    ColliderPair pair = ColliderPair::of(trigger.owner, other.owner);
    if (overlapKeys.insert(pair.key).second) overlaps.push_back(std::move(pair));
}

void PhysicsWorld::Impl::recordSweptOverlaps() {
    // A fast ball can cross a trigger between two ticks: the path of each Bullet step counts.
    // One that overlaps at the end of the tick is found by the resting test.
    if (triggers.empty()) return;
    refreshTriggerShapes();
    for (Rigidbody::Impl* b : bodies) {
        if (!b->isBall() || !b->dynamic() || !b->awake()) continue;
        const btVector3 from = b->stepStartCenter;
        const btVector3 to = b->ballCenter();
        if (from == to) continue;
        const btScalar r = b->ballRadius();
        const btVector3 e(r, r, r);
        const btVector3 lo = shapes::minOf(from, to) - e, hi = shapes::maxOf(from, to) + e;
        for (size_t i = 0; i < triggers.size(); ++i) {
            const shapes::WorldShape& s = triggerShapes[i];
            if (!shapes::aabbOverlap(lo, hi, s.aabbMin, s.aabbMax)) continue;
            Collider::Impl& t = *triggers[i];
            // A catch trigger takes balls by their centre, and records its own entries.
            if (t.owner.catchLayer >= 0) continue;
            if (t.body == b || !layersCollide(t.layer, b->layer)) continue;
            if (shapes::entersOnTheWay(s, from, to, r)) recordOverlap(t, *b->parts[0]);
        }
    }
}

void PhysicsWorld::Impl::recordRestingOverlaps() {
    if (triggers.empty()) return;
    refreshTriggerShapes();
    // The colliders on a body, where the step left them; the others keep their shapes.
    bodyColliders.clear();
    bodyShapes.clear();
    for (size_t j = 0; j < colliders.size(); ++j)
        if (colliders[j]->body) {
            bodyColliders.push_back(j);
            bodyShapes.push_back(colliders[j]->worldShape());
        }
    auto shapeOf = [&](size_t j) -> const shapes::WorldShape& {
        if (!colliders[j]->body) return fixedShapes[j];
        const auto k = std::lower_bound(bodyColliders.begin(), bodyColliders.end(), j);
        return bodyShapes[size_t(k - bodyColliders.begin())];
    };
    auto test = [&](Collider::Impl& t, const shapes::WorldShape& ts, Collider::Impl& c,
                    const shapes::WorldShape& cs) {
        if (!shapes::aabbOverlap(ts.aabbMin, ts.aabbMax, cs.aabbMin, cs.aabbMax)) return;
        // As in the usual engine, a pair needs a body on at least one side.
        if (&t == &c || (!t.body && !c.body) || !layersCollide(t.layer, c.layer)) return;
        if (&c.owner.gameObject() == &t.owner.gameObject()) return;
        const bool inside = t.owner.catchLayer >= 0 && c.body && c.body->isBall()
                                ? shapes::distanceTo(ts, c.body->ballCenter()) <= kCatchInside
                                : shapes::overlap(ts, cs);
        if (inside) recordOverlap(t, c);
    };
    // Triggers in the order of the colliders, and for each the others in that order too, as
    // the events are told in the order they were recorded. A trigger without a body pairs
    // only with colliders on one.
    for (size_t i = 0; i < triggers.size(); ++i) {
        Collider::Impl& t = *triggers[i];
        const shapes::WorldShape& ts = triggerShapes[i];
        if (t.body)
            for (size_t j = 0; j < colliders.size(); ++j) test(t, ts, *colliders[j], shapeOf(j));
        else
            for (size_t k = 0; k < bodyColliders.size(); ++k)
                test(t, ts, *colliders[bodyColliders[k]], bodyShapes[k]);
    }
}

void PhysicsWorld::Impl::forgetPairsOf(Collider::Impl& c) {
    // A collider that leaves while overlapping owes both sides an exit; it is held (with
    // both objects alive) until the next step's reports.
    const std::uint64_t serial = c.owner.serial();
    for (const ColliderPair& p : overlapsLastTick) {
        if (!involves(p.key, serial)) continue;
        overlapKeysLastTick.erase(p.key);
        std::shared_ptr<Collider> a = p.a.weak().lock(), b = p.b.weak().lock();
        if (!a || !b) continue;
        auto aObject =
            std::static_pointer_cast<GameObject>(a->gameObject().weak_from_this().lock());
        auto bObject =
            std::static_pointer_cast<GameObject>(b->gameObject().weak_from_this().lock());
        if (aObject && bObject) heldExits.push_back({a, b, aObject, bObject});
    }
    std::erase_if(overlapsLastTick, [&](const ColliderPair& p) { return involves(p.key, serial); });
    std::erase_if(touchingLastTick, [&](const PairKey& k) { return involves(k, serial); });
}

void PhysicsWorld::Impl::dispatchEvents() {
    std::vector<ColliderPair> exits, enters, stays;
    for (const ColliderPair& p : overlapsLastTick)
        if (!overlapKeys.count(p.key)) exits.push_back(p);
    for (const ColliderPair& p : overlaps)
        (overlapKeysLastTick.count(p.key) ? stays : enters).push_back(p);
    overlapsLastTick = std::move(overlaps);
    overlapKeysLastTick = std::move(overlapKeys);
    overlaps.clear();
    overlapKeys.clear();
    touchingLastTick = std::move(touching);
    touching.clear();
    const std::vector<HeldExit> held = std::move(heldExits);
    heldExits.clear();
    const std::vector<ContactEvent> contacts = std::move(contactEvents);
    contactEvents.clear();

    // Behaviours may add, remove or destroy anything from here on; every call re-checks.
    // Contacts go first: within a tick a ball meets others before a pocket can catch it, and
    // what it met must be told of it as it was then.
    for (const ContactEvent& e : contacts) deliverContact(e);
    for (const HeldExit& e : held) {
        deliver(*e.a, [&](Component& c) { c.OnTriggerExit(*e.b); });
        deliver(*e.b, [&](Component& c) { c.OnTriggerExit(*e.a); });
    }
    for (const ColliderPair& p : exits) deliverTrigger(p, TriggerCall::Exit);
    for (const ColliderPair& p : enters) deliverTrigger(p, TriggerCall::Enter);
    for (const ColliderPair& p : stays) deliverTrigger(p, TriggerCall::Stay);
}

}  // namespace engine
