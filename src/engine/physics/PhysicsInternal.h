#pragma once

// The pieces behind Rigidbody, Collider and PhysicsWorld, shared by the physics sources only.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/ShapeGrid.h"
#include "engine/physics/ShapeMath.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace engine {

/// What a Bullet object's second user index says it belongs to.
constexpr int kBodyTag = 1;
constexpr int kStaticTag = 2;

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

/// A collider's shape as last built, its sizes already scaled by the object's world scale.
/// A solid collider on an object with a registered body is a part of that body; any other
/// solid collider owns a static Bullet object; triggers exist only for our own overlap tests.
struct Collider::Impl {
    explicit Impl(Collider& c) : owner(c) {}

    Collider& owner;
    PhysicsWorld::Impl* world = nullptr;  ///< set while registered
    Rigidbody::Impl* body = nullptr;      ///< the registered body of the same object
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> staticObject;

    // What the shape was built from.
    bool sphere = true;
    bool trigger = false;
    float builtRadius = 0;
    Vec3 builtCenter, builtSize, builtScale;
    // Scaled sizes.
    btVector3 offset{0, 0, 0};
    btScalar radius = 0;
    btVector3 halfExtents{0, 0, 0};

    /// Object pose at the last sync, for colliders without a body.
    btTransform pose = btTransform::getIdentity();
    Vec3 syncedPosition;
    Quat syncedRotation;
    /// `latestPoseStamp()` when the pose, and when the scale, was last read from the object:
    /// a transform not written since cannot have moved or resized the shape.
    std::uint64_t poseStamp = 0, scaleStamp = 0;
    int layer = 0;
    float friction = 0.6f;
    float bounciness = 0;

    bool isPart() const { return body && !trigger; }
    btTransform objectPose() const;
    shapes::WorldShape worldShape() const { return worldShapeAt(objectPose()); }
    shapes::WorldShape worldShapeAt(const btTransform& objectPose) const;
    /// The component's sizes or its object's world scale differ from the built shape;
    /// `stamp` is the object's `Transform::poseStamp()`.
    bool outOfDate(std::uint64_t stamp);
    /// Reads the component's sizes and scale into the fields above.
    void measure();
    void buildShape();
    /// Reads the material; true when friction or bounciness changed.
    bool readMaterial();
};

/// The Bullet body of a Rigidbody. It always exists, so velocities and sleep set before the
/// body is registered are kept; it is in the Bullet world only while registered.
struct Rigidbody::Impl {
    explicit Impl(Rigidbody& r);

    Rigidbody& owner;
    PhysicsWorld::Impl* world = nullptr;  ///< set while registered
    btEmptyShape emptyShape;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider::Impl*> parts;      ///< solid colliders, in compound child order
    std::vector<Collider::Impl*> followers;  ///< trigger colliders riding on the body
    Vec3 syncedPosition;
    Quat syncedRotation;
    std::uint64_t poseStamp = 0;  ///< `latestPoseStamp()` when the pose was last read
    btTransform reportedPose = btTransform::getIdentity();  ///< as the last write-back left it
    int layer = 0;

    // Scratch of the step in progress.
    btVector3 stepStartVelocity{0, 0, 0};
    btVector3 stepStartAngularVelocity{0, 0, 0};
    btVector3 stepStartCenter{0, 0, 0};
    bool touched = false;  ///< in a contact during the step

    bool dynamic() const { return !owner.isKinematic(); }
    bool awake() const { return body->getActivationState() != ISLAND_SLEEPING; }
    /// One solid sphere: the contact stepping computes its times of impact.
    bool isBall() const { return parts.size() == 1 && parts[0]->sphere; }
    btVector3 ballCenter() const { return body->getWorldTransform() * parts[0]->offset; }
    btScalar ballRadius() const { return parts[0]->radius; }
    btVector3 linearFactor() const;
    btVector3 angularFactor() const;
    /// Mass, inertia and kinematic flags from the component and its shape.
    void applyMass();
    void clampAngularVelocity();
    double kineticEnergy(const btVector3& v, const btVector3& w) const;
};

/// Two colliders' creation serials, lower first: never reused, so a key outlives its pair.
struct PairKey {
    std::uint64_t lo = 0, hi = 0;
    bool operator==(const PairKey&) const = default;
};

struct PairKeyHash {
    std::size_t operator()(const PairKey& k) const {
        return std::hash<std::uint64_t>()(k.lo * 0x9E3779B97F4A7C15ull ^ k.hi);
    }
};

/// Handles of a pair of colliders, the one with the lower serial first.
struct ColliderPair {
    Ref<Collider> a, b;
    PairKey key;
    static ColliderPair of(Collider& x, Collider& y);
};

/// A contact that began in the step, with both bodies' velocities from before it.
struct ContactEvent {
    ColliderPair pair;
    Vec3 velocityA, velocityB, point;
};

/// A trigger exit owed to a collider that left the world while overlapping: it holds both
/// sides (and their objects) alive until it is delivered after the next step.
struct HeldExit {
    std::shared_ptr<Collider> a, b;
    std::shared_ptr<GameObject> aObject, bObject;
};

class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld::Impl& w) : world_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

private:
    const PhysicsWorld::Impl& world_;
};

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    PairFilter filter{*this};
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::array<std::uint32_t, 32> layerMasks;  ///< bit j of entry i: layers i and j collide
    btVector3 gravity{0, 0, 9.81f};            ///< into the table, as the scene lies
    std::vector<Rigidbody::Impl*> bodies;
    std::vector<Collider::Impl*> colliders;
    std::vector<shapes::WorldShape> staticShapes;  ///< solid colliders without a body
    std::vector<int> staticLayers;
    shapes::ShapeGrid staticGrid;  ///< of `staticShapes`
    std::vector<Collider::Impl*> triggers;
    /// Of `triggers`, in the same order. Those without a body keep their shape until the
    /// next change; those riding on a body are worked out again by `refreshTriggerShapes`.
    std::vector<shapes::WorldShape> triggerShapes;
    /// Of `colliders`, in the same order, for those without a body (a default shape for the
    /// others): a collider without a body moves or resizes only in `sync`, which renews its
    /// shape at its end.
    std::vector<shapes::WorldShape> fixedShapes;
    bool staticsDirty = true;    ///< renew every list above
    bool triggersMoved = false;  ///< renew the shapes of the triggers without a body
    /// The world shape of `colliders[i]`, once synced.
    shapes::WorldShape shapeOf(size_t i) const {
        return colliders[i]->body ? colliders[i]->worldShape() : fixedShapes[i];
    }
    /// `latestPoseStamp()` when the last sync ended; cleared when a stamp is set back.
    std::uint64_t syncedPoseStamp = ~std::uint64_t(0);
    bool stepping = false;
    Stats stats;
    /// Grows with every change a query could see: a collider or body that comes, goes,
    /// moves, turns, resizes or changes layer.
    std::uint64_t revision = 1;
    void noteChange() { ++revision; }

    /// Recent sphere casts and their answers, good while the revision is theirs: the aim
    /// asks the same every frame while nothing moves. Their pointers are valid as long,
    /// since a collider leaving the world is a change.
    struct CastMemo {
        Vec3 origin, direction;
        float radius = 0, maxDistance = 0;
        std::uint32_t layerMask = 0;
        QueryTriggers triggers = QueryTriggers::Collide;
        std::uint64_t revision = 0;
        std::optional<RaycastHit> hit;
        /// The same question asked of the same world.
        bool answers(const CastMemo& q) const {
            return revision == q.revision && origin == q.origin && direction == q.direction &&
                   radius == q.radius && maxDistance == q.maxDistance && layerMask == q.layerMask &&
                   triggers == q.triggers;
        }
    };
    std::array<CastMemo, 4> castMemos;
    std::size_t nextCastMemo = 0;

    // Events of the tick in progress and what the last tick saw.
    std::vector<ContactEvent> contactEvents;
    std::unordered_set<PairKey, PairKeyHash> touching, touchingLastTick;
    std::vector<ColliderPair> overlaps;
    std::unordered_set<PairKey, PairKeyHash> overlapKeys;
    std::vector<ColliderPair> overlapsLastTick;
    std::unordered_set<PairKey, PairKeyHash> overlapKeysLastTick;
    std::vector<HeldExit> heldExits;

    bool layersCollide(int a, int b) const { return (layerMasks[a & 31] >> (b & 31)) & 1u; }

    // Registration (PhysicsWorld.cpp). Nothing may change while Bullet steps.
    bool refusedWhileStepping(const char* what) const;
    void addBody(Rigidbody::Impl& b);
    void removeBody(Rigidbody::Impl& b);
    void addCollider(Collider::Impl& c);
    void removeCollider(Collider::Impl& c);
    void rebuildBody(Rigidbody::Impl& b);
    void insertBody(Rigidbody::Impl& b);
    void extractBody(Rigidbody::Impl& b);
    void makeStatic(Collider::Impl& c);
    void dropStatic(Collider::Impl& c);
    void refilterAll();

    // The tick (PhysicsWorld.cpp).
    /// Brings the world up to date with the scene: shapes, materials, layers and poses.
    void sync();
    /// `posesAsSynced`: no transform was written since the last sync, so that no pose or
    /// scale can have changed and the transforms need not be asked.
    void syncBody(Rigidbody::Impl& b, bool posesAsSynced = false);
    void syncBodyPose(Rigidbody::Impl& b, std::uint64_t stamp);
    void step(float dt);
    void bulletStep(btScalar h);
    struct StepPlan {
        bool resolve = false;              ///< a touching pair is closing
        btScalar impact = BT_LARGE_FLOAT;  ///< earliest time of impact or of a catch
    };
    StepPlan planStep(btScalar horizon);
    void keepEnergy(btScalar h);
    /// Stops every ball whose centre is inside a catch trigger and puts it on that layer.
    void catchBalls();
    bool catches(const Collider::Impl& trap, const Rigidbody::Impl& b) const;
    void writeBack();
    void refreshTriggerShapes();
    struct Ball {
        btVector3 center, velocity;
        btScalar radius;
        int layer;
        bool moving;
        const Rigidbody::Impl* body;
    };
    struct Obstacle {
        shapes::WorldShape shape;
        btVector3 velocity;
        int layer;
    };
    // Scratch of planStep and of the overlap tests.
    std::vector<Ball> balls;
    std::vector<Obstacle> obstacles;
    std::vector<std::size_t> traps;  ///< indices of the catch triggers in `triggers`
    /// A ball where the last Bullet step left it, for the catches and overlaps.
    struct BallAt {
        Rigidbody::Impl* body;
        btVector3 center;
        btScalar radius;
    };
    std::vector<BallAt> ballsAt;  ///< the balls of `bodies`, in that order
    void locateBalls();
    std::vector<std::size_t> bodyColliders;      ///< indices of colliders on a body, ascending
    std::vector<shapes::WorldShape> bodyShapes;  ///< of `bodyColliders`

    // Events (PhysicsEvents.cpp).
    void recordContacts();
    void recordSweptOverlaps();
    void recordRestingOverlaps();
    void recordOverlap(Collider::Impl& trigger, Collider::Impl& other);
    void measureOverlap();
    void dispatchEvents();
    void forgetPairsOf(Collider::Impl& c);
};

}  // namespace engine
