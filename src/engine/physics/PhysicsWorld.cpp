#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

// Contact stepping, all times in seconds. A contact step resolves the impulses of contacts
// that are closing while moving nothing; a tick that needs more Bullet steps than the cap
// (a cluster of balls squeezed together) finishes in fixed sub-steps.
constexpr btScalar kContactStep = 1e-6f;
constexpr int kMaxStepsPerTick = 128;
constexpr btScalar kFallbackStep = 0.002f;
// A stepped-to impact leaves the pair overlapping by this share of their radii, so that
// Bullet surely makes the contact in the contact step.
constexpr btScalar kImpactDepthRatio = 2e-5f;
constexpr btScalar kMinImpactDepth = 4e-6f;
// A touching pair counts as closing when it would overlap by this share of its radii
// before the tick ends.
constexpr btScalar kClosingRatio = 1e-4f;
// A ball is caught once its centre is this near a catch trigger (scene units): the step
// planned to the catch ends about here.
constexpr btScalar kCatchReach = 1e-5f;
// Far beyond that reach: a centre this far outside a trap's bounds is surely not caught.
constexpr btScalar kCatchNear = 1e-3f;
// Room for the rounding of a path's bounds, as a share of its coordinates (a hundred times
// a float's resolution).
constexpr btScalar kCatchRounding = 1e-5f;

btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return 0.5f * (a->getFriction() + b->getFriction());
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return 0.5f * (a->getRestitution() + b->getRestitution());
}

btTransform poseOf(const Transform& t) {
    return btTransform(toBt(t.rotation()), toBt(t.position()));
}

btScalar impactDepth(btScalar radii) {
    return std::max(kImpactDepthRatio * radii, kMinImpactDepth);
}

template <class T>
void eraseValue(std::vector<T*>& v, T* value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    return world_.layersCollide(a->getUserIndex(), b->getUserIndex());
}

// World set-up -------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
    // A table has a few hundred touching pairs at most; Bullet's default pools hold 4096
    // of each (4 MB, all touched at start) and it allocates beyond a pool when one runs out.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), config.get());
    world->getPairCache()->setOverlapFilterCallback(&filter);
    // Only moving bodies need their bounds refreshed; code that moves a static collider or a
    // sleeping body refreshes its bounds itself.
    world->setForceUpdateAllAabbs(false);
    layerMasks.fill(0xFFFFFFFFu);

    // Bullet multiplies the two materials; the game expects their average.
    gCalculateCombinedFrictionCallback = &averageFriction;
    gCalculateCombinedRestitutionCallback = &averageRestitution;

    btContactSolverInfo& info = world->getSolverInfo();
    // Every overlap is pushed apart by position (split impulse), never through the velocity,
    // which in microsecond steps would be a huge kick.
    info.m_splitImpulse = 1;
    info.m_splitImpulsePenetrationThreshold = BT_LARGE_FLOAT;
    info.m_erp2 = 0.8f;
    // Soft touches still bounce.
    info.m_restitutionVelocityThreshold = 1e-3f;
    // Impulses carried over from the last step would push balls that have already parted.
    // (Warm starting stays on with a factor of zero only so that Bullet reports the
    // impulses it applied.)
    info.m_solverMode |= SOLVER_USE_WARMSTARTING;
    info.m_warmstartingFactor = 0;
    info.m_numIterations = 20;
}

PhysicsWorld::Impl::~Impl() {
    heldExits.clear();
    for (Rigidbody::Impl* b : bodies) {
        extractBody(*b);
        b->body->setCollisionShape(&b->emptyShape);
        b->compound.reset();
        b->parts.clear();
        b->followers.clear();
        b->world = nullptr;
    }
    for (Collider::Impl* c : colliders) {
        dropStatic(*c);
        c->body = nullptr;
        c->world = nullptr;
    }
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return fromBt(impl_->gravity); }
void PhysicsWorld::setGravity(const Vec3& g) { impl_->gravity = toBt(g); }

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::print("IgnoreLayerCollision: layers ", a, " and ", b, " out of range; ignored");
        return;
    }
    auto set = [&](int row, int column) {
        if (ignore)
            impl_->layerMasks[row] &= ~(1u << column);
        else
            impl_->layerMasks[row] |= 1u << column;
    };
    set(a, b);
    set(b, a);
    impl_->refilterAll();
    impl_->noteChange();  // pairs are made anew: a world at rest must take its next step
}

namespace {
/// Every body sleeps without a trace of motion, as Bullet leaves a body it put to sleep.
bool allAtRest(const PhysicsWorld::Impl& w) {
    const btVector3 zero(0, 0, 0);
    return std::all_of(w.bodies.begin(), w.bodies.end(), [&](const Rigidbody::Impl* b) {
        return b->dynamic() && !b->awake() && b->body->getLinearVelocity() == zero &&
               b->body->getAngularVelocity() == zero;
    });
}
}  // namespace

void PhysicsWorld::step(float dt) {
    // Bullet moves no sleeping body and refreshes no contact between two of them, so another
    // step at rest finds what the last one found. Only the broad phase keeps a pace of its
    // own (it reshapes its tree a little every step), and it still takes its step so that
    // later steps pair bodies in the same order.
    Impl& w = *impl_;
    const bool atRest = skipsStillSteps && allAtRest(w);
    if (atRest) w.sync();  // code may have moved or woken something since
    const std::uint64_t revision = w.revision;
    if (atRest && stillLastStep_ && revision == revisionLeft_ && w.overlapsLastTick.empty() &&
        w.heldExits.empty()) {
        w.broadphase->calculateOverlappingPairs(w.dispatcher.get());
        stats_.skipped = true;
        return;
    }
    w.step(dt);
    stats_ = w.stats;
    stillLastStep_ = atRest && w.revision == revision && allAtRest(w);
    revisionLeft_ = w.revision;
}

// Registration -------------------------------------------------------------

bool PhysicsWorld::Impl::refusedWhileStepping(const char* what) const {
    if (!stepping) return false;
    assert(!"the physics world was changed while it stepped");
    Log::print("physics: ", what, " while the world steps; ignored");
    return true;
}

void PhysicsWorld::Impl::insertBody(Rigidbody::Impl& b) {
    b.body->setUserIndex(b.layer);
    world->addRigidBody(b.body.get());
}

void PhysicsWorld::Impl::extractBody(Rigidbody::Impl& b) {
    if (b.body->isInWorld()) world->removeRigidBody(b.body.get());
}

void PhysicsWorld::Impl::makeStatic(Collider::Impl& c) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(c.shape.get());
    object->setWorldTransform(c.pose * btTransform(btQuaternion::getIdentity(), c.offset));
    object->setFriction(c.friction);
    object->setRestitution(c.bounciness);
    object->setUserPointer(&c);
    object->setUserIndex(c.layer);
    object->setUserIndex2(kStaticTag);
    object->forceActivationState(ISLAND_SLEEPING);
    world->addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    c.staticObject = std::move(object);
    staticsDirty = true;
    noteChange();
}

void PhysicsWorld::Impl::dropStatic(Collider::Impl& c) {
    if (!c.staticObject) return;
    world->removeCollisionObject(c.staticObject.get());
    c.staticObject.reset();
    staticsDirty = true;
    noteChange();
}

void PhysicsWorld::Impl::rebuildBody(Rigidbody::Impl& b) {
    if (refusedWhileStepping("a body change")) return;
    extractBody(b);
    b.body->setCollisionShape(&b.emptyShape);
    b.compound.reset();
    if (b.parts.size() == 1 && b.parts[0]->offset.fuzzyZero()) {
        b.body->setCollisionShape(b.parts[0]->shape.get());
    } else if (!b.parts.empty()) {
        b.compound = std::make_unique<btCompoundShape>(false);
        for (Collider::Impl* part : b.parts)
            b.compound->addChildShape(btTransform(btQuaternion::getIdentity(), part->offset),
                                      part->shape.get());
        b.body->setCollisionShape(b.compound.get());
    }
    if (!b.parts.empty()) {
        b.body->setFriction(b.parts[0]->friction);
        b.body->setRestitution(b.parts[0]->bounciness);
    }
    b.applyMass();
    insertBody(b);
    noteChange();
}

void PhysicsWorld::Impl::addBody(Rigidbody::Impl& b) {
    if (refusedWhileStepping("adding a body")) return;
    if (b.world) return;
    b.world = this;
    bodies.push_back(&b);
    GameObject& go = b.owner.gameObject();
    for (Collider* collider : go.GetComponents<Collider>()) {
        Collider::Impl& c = *collider->impl();
        if (c.world != this) continue;
        c.body = &b;
        if (c.trigger) {
            b.followers.push_back(&c);
        } else {
            dropStatic(c);
            b.parts.push_back(&c);
        }
    }
    const Transform& t = go.transform();
    b.body->setCenterOfMassTransform(poseOf(t));
    b.syncedPosition = t.position();
    b.syncedRotation = t.rotation();
    b.poseStamp = latestPoseStamp();
    b.layer = go.layer();
    rebuildBody(b);
    staticsDirty = true;
    noteChange();
}

void PhysicsWorld::Impl::removeBody(Rigidbody::Impl& b) {
    if (refusedWhileStepping("removing a body")) return;
    if (b.world != this) return;
    extractBody(b);
    b.body->setCollisionShape(&b.emptyShape);
    b.compound.reset();
    // Its colliders stay in the world as static ones, where the body left them.
    for (Collider::Impl* c : b.followers) {
        c->body = nullptr;
        c->pose = b.body->getWorldTransform();
        c->poseStamp = 0;
    }
    syncedPoseStamp = ~std::uint64_t(0);  // the next sync reads those poses
    for (Collider::Impl* c : b.parts) {
        c->body = nullptr;
        c->pose = b.body->getWorldTransform();
        c->poseStamp = 0;
        makeStatic(*c);
    }
    b.parts.clear();
    b.followers.clear();
    eraseValue(bodies, &b);
    b.world = nullptr;
    staticsDirty = true;
    noteChange();
}

void PhysicsWorld::Impl::addCollider(Collider::Impl& c) {
    if (refusedWhileStepping("adding a collider")) return;
    if (c.world) return;
    c.world = this;
    colliders.push_back(&c);
    GameObject& go = c.owner.gameObject();
    const Transform& t = go.transform();
    c.buildShape();
    c.readMaterial();
    c.layer = go.layer();
    c.pose = poseOf(t);
    c.syncedPosition = t.position();
    c.syncedRotation = t.rotation();
    c.poseStamp = latestPoseStamp();
    Rigidbody* rb = go.GetComponent<Rigidbody>();
    Rigidbody::Impl* b = rb && rb->impl()->world == this ? rb->impl() : nullptr;
    if (b) {
        c.body = b;
        if (c.trigger) {
            b->followers.push_back(&c);
        } else {
            b->parts.push_back(&c);
            rebuildBody(*b);
        }
    } else if (!c.trigger) {
        makeStatic(c);
    }
    staticsDirty = true;
    noteChange();
}

void PhysicsWorld::Impl::removeCollider(Collider::Impl& c) {
    if (refusedWhileStepping("removing a collider")) return;
    if (c.world != this) return;
    forgetPairsOf(c);
    if (Rigidbody::Impl* b = c.body) {
        c.body = nullptr;
        eraseValue(b->followers, &c);
        if (std::find(b->parts.begin(), b->parts.end(), &c) != b->parts.end()) {
            eraseValue(b->parts, &c);
            rebuildBody(*b);
        }
    }
    dropStatic(c);
    eraseValue(colliders, &c);
    c.world = nullptr;
    staticsDirty = true;
    noteChange();
}

void PhysicsWorld::Impl::refilterAll() {
    // Bullet only re-filters a pair when it is created, so every object goes out and back in.
    for (Rigidbody::Impl* b : bodies) {
        extractBody(*b);
        insertBody(*b);
    }
    for (Collider::Impl* c : colliders) {
        if (!c->staticObject) continue;
        dropStatic(*c);
        makeStatic(*c);
    }
}

// Transforms to bodies -----------------------------------------------------

void PhysicsWorld::Impl::syncBodyPose(Rigidbody::Impl& b, std::uint64_t stamp) {
    if (stamp <= b.poseStamp) return;
    const Transform& t = b.owner.transform();
    b.poseStamp = latestPoseStamp();
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    if (p == b.syncedPosition && q == b.syncedRotation) return;
    // Code moved the object: the body jumps there, carrying no velocity from the jump.
    b.syncedPosition = p;
    b.syncedRotation = q;
    b.body->setCenterOfMassTransform(btTransform(toBt(q), toBt(p)));
    if (b.body->isInWorld()) world->updateSingleAabb(b.body.get());
    if (b.dynamic()) b.body->activate(true);
    noteChange();
}

void PhysicsWorld::Impl::syncBody(Rigidbody::Impl& b, bool posesAsSynced) {
    const GameObject& go = b.owner.gameObject();
    bool rebuild = go.layer() != b.layer;
    b.layer = go.layer();
    // Every stamp read at the last sync is at most what was then the latest, and the body
    // and its colliders have kept that: an older stamp compares as the object's would.
    const std::uint64_t stamp = posesAsSynced ? 0 : go.transform().poseStamp();
    for (Collider::Impl* c : b.parts) {
        if (c->outOfDate(stamp)) {
            c->buildShape();
            rebuild = true;
        }
        rebuild |= c->readMaterial();
    }
    if (rebuild) rebuildBody(b);
    syncBodyPose(b, stamp);
    b.body->setGravity(b.owner.useGravity ? gravity : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::sync() {
    // A collider that became or stopped being a trigger changes what it is in the world.
    auto flipped = [](const Collider::Impl* c) { return c->owner.isTrigger != c->trigger; };
    if (std::any_of(colliders.begin(), colliders.end(), flipped))
        for (Collider::Impl* c : std::vector(colliders)) {
            if (!flipped(c)) continue;
            removeCollider(*c);
            addCollider(*c);
        }
    const bool posesAsSynced = latestPoseStamp() == syncedPoseStamp;
    for (Rigidbody::Impl* b : bodies) syncBody(*b, posesAsSynced);
    for (Collider::Impl* c : colliders) {
        const GameObject& go = c->owner.gameObject();
        if (c->isPart()) continue;
        const Transform& t = go.transform();
        const std::uint64_t stamp = posesAsSynced ? 0 : t.poseStamp();
        bool changed = false;
        if (c->outOfDate(stamp)) {
            c->buildShape();
            changed = true;
        }
        changed |= c->readMaterial();
        if (go.layer() != c->layer) {
            c->layer = go.layer();
            changed = true;
        }
        if (changed) noteChange();
        if (c->body) continue;  // a trigger riding on a body takes its pose from it
        if (changed) triggersMoved = true;
        bool moved = false;
        if (stamp > c->poseStamp) {
            c->poseStamp = latestPoseStamp();
            const Vec3 p = t.position();
            const Quat q = t.rotation();
            moved = p != c->syncedPosition || q != c->syncedRotation;
            if (moved) {
                c->syncedPosition = p;
                c->syncedRotation = q;
                c->pose = btTransform(toBt(q), toBt(p));
                triggersMoved = true;
                noteChange();
            }
        }
        if (!c->staticObject) continue;
        if (changed) {
            dropStatic(*c);
            makeStatic(*c);
        } else if (moved) {
            c->staticObject->setWorldTransform(c->pose *
                                               btTransform(btQuaternion::getIdentity(), c->offset));
            world->updateSingleAabb(c->staticObject.get());
            staticsDirty = true;
        }
    }
    if (staticsDirty) {
        staticShapes.clear();
        staticLayers.clear();
        triggers.clear();
        triggerShapes.clear();
        fixedShapes.clear();
        for (Collider::Impl* c : colliders) {
            fixedShapes.push_back(c->body ? shapes::WorldShape{} : c->worldShape());
            if (c->trigger) {
                triggers.push_back(c);
                triggerShapes.push_back(fixedShapes.back());
            }
            if (!c->staticObject) continue;
            staticShapes.push_back(fixedShapes.back());
            staticLayers.push_back(c->layer);
        }
        staticGrid.build(staticShapes);
        staticsDirty = triggersMoved = false;
    } else if (triggersMoved) {
        // Controls on screen that carry a trigger move often; the solid ones stay.
        for (size_t i = 0, t = 0; i < colliders.size(); ++i) {
            if (!colliders[i]->trigger) continue;
            if (!colliders[i]->body) fixedShapes[i] = colliders[i]->worldShape();
            triggerShapes[t++] = fixedShapes[i];
        }
        triggersMoved = false;
    }
    syncedPoseStamp = latestPoseStamp();
}

void PhysicsWorld::Impl::refreshTriggerShapes() {
    for (size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i]->body) triggerShapes[i] = triggers[i]->worldShape();
}

// The tick -----------------------------------------------------------------

void PhysicsWorld::Impl::step(float dt) {
    if (refusedWhileStepping("a step")) return;
    sync();
    stats = {};
    contactEvents.clear();
    touching.clear();
    overlaps.clear();
    overlapKeys.clear();

    // Step from contact to contact: resolve the contacts that are closing, else step to the
    // earliest time of impact among the moving balls (or to the end of the tick), so that
    // balls meet at touching distance instead of inside each other.
    catchBalls();  // balls put into a catch trigger by code
    btScalar remaining = dt;
    while (remaining > 0) {
        btScalar h = remaining;
        if (stats.bulletSteps >= kMaxStepsPerTick) {
            stats.fellBack = true;
            h = std::min(remaining, kFallbackStep);
        } else {
            const StepPlan plan = planStep(remaining);
            if (plan.resolve)
                h = kContactStep;
            else if (plan.impact < remaining)
                h = std::max(plan.impact, kContactStep);
        }
        if (remaining - h < kContactStep) h = remaining;
        bulletStep(h);
        remaining -= h;
        catchBalls();
    }
    writeBack();
    recordRestingOverlaps();
    dispatchEvents();
}

void PhysicsWorld::Impl::bulletStep(btScalar h) {
    for (Rigidbody::Impl* b : bodies) {
        b->stepStartVelocity = b->body->getLinearVelocity();
        b->stepStartAngularVelocity = b->body->getAngularVelocity();
        if (b->isBall()) b->stepStartCenter = b->ballCenter();
    }
    stepping = true;
    world->stepSimulation(h, 0, h);
    stepping = false;
    ++stats.bulletSteps;
    recordContacts();
    keepEnergy(h);

    // Drag as exact exponential decay, so that it does not depend on how the tick was cut.
    for (Rigidbody::Impl* b : bodies) {
        if (!b->dynamic() || !b->awake()) continue;
        const float drag = std::max(0.f, b->owner.drag);
        const float angularDrag = std::max(0.f, b->owner.angularDrag);
        if (drag > 0)
            b->body->setLinearVelocity(b->body->getLinearVelocity() * std::exp(-drag * h));
        if (angularDrag > 0)
            b->body->setAngularVelocity(b->body->getAngularVelocity() * std::exp(-angularDrag * h));
        b->clampAngularVelocity();
    }
    measureOverlap();
    recordSweptOverlaps();
}

void PhysicsWorld::Impl::keepEnergy(btScalar h) {
    // The solver can gain a few per cent of energy when it meets several contacts with
    // friction at once (a ball striking two racked balls): the bodies in contact are slowed
    // back to the energy they had plus the work of gravity in the step.
    double allowed = 0, now = 0;
    bool any = false;
    for (Rigidbody::Impl* b : bodies) {
        if (!b->touched || !b->dynamic()) continue;
        any = true;
        const btVector3 g = b->body->getGravity() * b->body->getLinearFactor();
        const btScalar m = b->owner.mass();
        allowed += b->kineticEnergy(b->stepStartVelocity, b->stepStartAngularVelocity) +
                   m * (g.dot(b->stepStartVelocity) * h + 0.5f * g.length2() * h * h);
        now += b->kineticEnergy(b->body->getLinearVelocity(), b->body->getAngularVelocity());
    }
    if (!any || now <= allowed * (1 + 1e-6) + 1e-12) return;
    const btScalar k = btScalar(std::sqrt(std::max(0.0, allowed) / now));
    for (Rigidbody::Impl* b : bodies) {
        if (!b->touched || !b->dynamic()) continue;
        b->body->setLinearVelocity(b->body->getLinearVelocity() * k);
        b->body->setAngularVelocity(b->body->getAngularVelocity() * k);
    }
}

PhysicsWorld::Impl::StepPlan PhysicsWorld::Impl::planStep(btScalar horizon) {
    StepPlan plan;
    balls.clear();
    obstacles.clear();
    bool anyMoving = false;
    for (Rigidbody::Impl* b : bodies) {
        const bool moving = b->dynamic() && b->awake();
        if (b->isBall()) {
            const btVector3 v = moving ? b->body->getLinearVelocity() : btVector3(0, 0, 0);
            const bool ballMoving = !v.fuzzyZero();
            balls.push_back({b->ballCenter(), v, b->ballRadius(), b->layer, ballMoving, b});
            anyMoving |= ballMoving;
            continue;
        }
        // Other bodies are obstacles that the balls sweep against, moving in a straight line.
        const btVector3 v = moving ? b->body->getLinearVelocity() : btVector3(0, 0, 0);
        for (Collider::Impl* c : b->parts) obstacles.push_back({c->worldShape(), v, b->layer});
    }
    if (!anyMoving) return plan;

    auto consider = [&](const btScalar t) { plan.impact = std::min(plan.impact, t); };
    for (size_t i = 0; i < balls.size(); ++i) {
        const Ball& a = balls[i];
        for (size_t j = i + 1; j < balls.size(); ++j) {
            const Ball& b = balls[j];
            if (!a.moving && !b.moving) continue;
            if (!layersCollide(a.layer, b.layer)) continue;
            const btScalar radii = a.radius + b.radius;
            const btVector3 d = b.center - a.center;
            const btVector3 w = b.velocity - a.velocity;
            const btScalar dist2 = d.length2();
            const btScalar reach = radii + w.length() * horizon;
            if (dist2 > reach * reach) continue;  // too far apart to meet in time
            if (dist2 <= radii * radii) {
                if (dist2 > 0 && -w.dot(d) / std::sqrt(dist2) * horizon > kClosingRatio * radii)
                    plan.resolve = true;
                continue;
            }
            const shapes::WorldShape target = shapes::makeSphere(b.center, b.radius);
            if (auto t = shapes::sweep(target, a.center, a.velocity - b.velocity,
                                       a.radius - impactDepth(radii), horizon))
                consider(*t);
        }
    }
    // The box a ball sweeps through in the tick, moving at `w` relative to a shape.
    struct Sweep {
        btVector3 w, lo, hi;
    };
    auto sweepOf = [&](const Ball& a, const btVector3& w) {
        const btVector3 end = a.center + w * horizon;
        const btVector3 r(a.radius, a.radius, a.radius);
        return Sweep{w, shapes::minOf(a.center, end) - r, shapes::maxOf(a.center, end) + r};
    };
    auto againstShape = [&](const Ball& a, const shapes::WorldShape& s, const Sweep& sw) {
        if (!shapes::aabbOverlap(sw.lo, sw.hi, s.aabbMin, s.aabbMax)) return;
        const btVector3& w = sw.w;
        const btScalar dist = shapes::distanceTo(s, a.center);
        if (dist <= a.radius) {
            if (dist > 0) {
                const btVector3 n = (a.center - shapes::closestPoint(s, a.center)) / dist;
                if (-w.dot(n) * horizon > kClosingRatio * a.radius) plan.resolve = true;
            }
            return;
        }
        if (auto t = shapes::sweep(s, a.center, w, a.radius - impactDepth(2 * a.radius), horizon))
            consider(*t);
    };
    // A ball's centre reaching a catch trigger ends the step too: the ball is caught there.
    // A round trap whose bounds are clear of the box the centre sweeps through (with room
    // for rounding) cannot be reached in the step; any other trap is swept.
    refreshTriggerShapes();
    traps.clear();
    for (size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i]->owner.catchLayer >= 0) traps.push_back(i);
    for (const Ball& a : balls) {
        if (!a.moving || traps.empty()) continue;
        const btVector3 end = a.center + a.velocity * horizon;
        btVector3 lo = shapes::minOf(a.center, end), hi = shapes::maxOf(a.center, end);
        const btVector3 far = shapes::maxOf(lo.absolute(), hi.absolute());
        const btScalar room = kCatchReach + kCatchNear + kCatchRounding * far[far.maxAxis()];
        lo -= btVector3(room, room, room);
        hi += btVector3(room, room, room);
        for (size_t i : traps) {
            const Collider::Impl* trap = triggers[i];
            const shapes::WorldShape& s = triggerShapes[i];
            if (s.kind == shapes::WorldShape::Kind::Sphere &&
                !shapes::aabbOverlap(lo, hi, s.aabbMin, s.aabbMax))
                continue;
            if (!catches(*trap, *a.body)) continue;
            if (auto t = shapes::sweep(s, a.center, a.velocity, kCatchReach, horizon)) consider(*t);
        }
    }
    for (const Ball& a : balls) {
        if (!a.moving) continue;
        // Only the order of the tries differs from trying every static shape: the plan
        // keeps the earliest impact and whether any pair closes, whatever the order.
        const Sweep still = sweepOf(a, a.velocity);
        staticGrid.forEachNear(still.lo, still.hi, [&](size_t k) {
            if (layersCollide(a.layer, staticLayers[k])) againstShape(a, staticShapes[k], still);
        });
        for (const Obstacle& o : obstacles)
            if (layersCollide(a.layer, o.layer))
                againstShape(a, o.shape, sweepOf(a, a.velocity - o.velocity));
    }
    return plan;
}

bool PhysicsWorld::Impl::catches(const Collider::Impl& trap, const Rigidbody::Impl& b) const {
    return trap.owner.catchLayer >= 0 && b.dynamic() && b.isBall() &&
           b.layer != trap.owner.catchLayer && layersCollide(trap.layer, b.layer);
}

void PhysicsWorld::Impl::catchBalls() {
    locateBalls();
    refreshTriggerShapes();
    for (size_t i = 0; i < triggers.size(); ++i) {
        Collider::Impl* trap = triggers[i];
        if (trap->owner.catchLayer < 0) continue;
        const shapes::WorldShape& s = triggerShapes[i];
        // Centres well outside the trap's bounds are left before the exact test.
        const btVector3 reach(kCatchNear, kCatchNear, kCatchNear);
        const btVector3 lo = s.aabbMin - reach, hi = s.aabbMax + reach;
        for (const BallAt& ball : ballsAt) {
            Rigidbody::Impl* b = ball.body;
            const btVector3& centre = ball.center;
            if (!shapes::aabbOverlap(centre, centre, lo, hi)) continue;
            if (!catches(*trap, *b)) continue;
            if (shapes::distanceTo(s, centre) > 2 * kCatchReach) continue;
            // Out of reach of everything its new layer does not touch, at once: in the rest of
            // the tick nothing meets it, and it does not roll on.
            b->body->setLinearVelocity(btVector3(0, 0, 0));
            b->body->setAngularVelocity(btVector3(0, 0, 0));
            b->owner.gameObject().setLayer(trap->owner.catchLayer);
            extractBody(*b);
            b->layer = trap->owner.catchLayer;
            insertBody(*b);
            noteChange();
            recordOverlap(*trap, *b->parts[0]);
        }
    }
}

void PhysicsWorld::Impl::writeBack() {
    for (Rigidbody::Impl* b : bodies) {
        if (!b->dynamic() || !b->awake()) continue;
        const btTransform& w = b->body->getWorldTransform();
        if (!(w == b->reportedPose)) {
            b->reportedPose = w;
            noteChange();
        }
        Transform& t = b->owner.transform();
        t.setPosition(fromBt(w.getOrigin()));
        t.setRotation(fromBt(w.getRotation()));
        // Keep what the transform reads back: under a parent it may differ from what was
        // written by rounding, and must not look like a move by code at the next sync.
        b->syncedPosition = t.position();
        b->syncedRotation = t.rotation();
        b->poseStamp = latestPoseStamp();
        // The step moves and turns the body but never resizes it, and its colliders' scale
        // was checked when the step began.
        for (Collider::Impl* c : b->parts) c->scaleStamp = b->poseStamp;
        for (Collider::Impl* c : b->followers) c->scaleStamp = b->poseStamp;
    }
}

}  // namespace engine
