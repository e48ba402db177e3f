#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class GameObject;
class Rigidbody;
class Collider;

/// Friction and bounciness of a collision shape. A contact uses the average of the two
/// materials' friction and the average of their bounciness.
struct PhysicMaterial {
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.f;
};

/// Axis locks of a rigid body (bit flags).
enum RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

enum class CollisionDetectionMode { Discrete, Continuous };

/// A rigid body on its object. Its pose is the object's transform: code that moves the
/// transform teleports the body (and wakes it) at the next physics step or query; the step
/// writes the body's pose back. Setting a non-zero velocity or an impulse wakes the body; a
/// body sleeps only when told to (`Sleep`), never by itself.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void setMass(float mass);
    float drag = 0.f;           ///< linear damping per second
    float angularDrag = 0.05f;  ///< angular damping per second
    float maxAngularVelocity = 7.f;
    bool useGravity = true;
    bool useConeFriction = false;  ///< kept for the game's set-up; has no effect
    /// Kept for the game's set-up; every body is stepped from contact to contact anyway.
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  ///< radians per second
    void setAngularVelocity(const Vec3& w);

    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool kinematic);
    std::uint32_t constraints() const { return constraints_; }
    void setConstraints(std::uint32_t constraints);

    /// Stops the body (velocities read zero) until something hits it or code wakes it.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void AddForce(const Vec3& impulse);  ///< an impulse through the centre of mass
    /// An impulse at a world point; off-centre points add spin.
    void AddForceAtPosition(const Vec3& impulse, const Vec3& worldPoint);

    Vec3 position() const;  ///< world position of the body

    struct Impl;
    Impl* impl() const { return impl_.get(); }

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::unique_ptr<Impl> impl_;
    float mass_ = 1.f;
    bool kinematic_ = false;
    std::uint32_t constraints_ = None;
};

/// A collision shape. Solid shapes collide; triggers only report overlaps (with a body on at
/// least one side of the pair). The shape scales with its object's world scale (a sphere by
/// the largest axis). A collider that is disabled or destroyed while overlapping a trigger
/// still gets, and gives, its OnTriggerExit after the next physics step.
class Collider : public Component {
public:
    ~Collider() override;
    bool isTrigger = false;
    /// A trigger with a catch layer takes balls in by their centre, as a hole does: the
    /// instant a moving ball's centre crosses into it, the world stops the ball there, puts
    /// its object on this layer (so that it touches only what that layer touches) and
    /// reports the entry after the tick. A ball counts as inside it only by its centre, and
    /// one put inside by code is caught at the next step. -1: an ordinary trigger.
    int catchLayer = -1;
    std::shared_ptr<PhysicMaterial> material;  ///< null: the default material
    void setMaterial(std::shared_ptr<PhysicMaterial> m);
    Rigidbody* attachedRigidbody() const;

    /// Half-extents of the shape's world-space bounding box.
    Vec3 boundsExtents() const;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    enum class Shape { Sphere, Box };
    explicit Collider(Shape shape);
    std::unique_ptr<Impl> impl_;

private:
    const Shape shape_;  ///< which of the subclasses this is, known without a cast
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius = 0.5f;  ///< before scaling
    Vec3 center;
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(Shape::Box) {}
    Vec3 size = Vec3::one();  ///< before scaling
    Vec3 center;
};

/// What a collision enter reports to each side. Pointers are valid during the call only.
struct Collision {
    Collider* collider = nullptr;      ///< the other collider
    GameObject* gameObject = nullptr;  ///< the other object
    Vec3 selfVelocity;                 ///< this body's velocity at the moment of contact
    Vec3 otherVelocity;                ///< the other body's velocity then (zero if static)
    Vec3 relativeVelocity;             ///< self minus other
    Vec3 point;                        ///< world contact point
};

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    float distance = 0;  ///< along the cast, from its origin
    Vec3 point;
    Vec3 normal;
};

enum class QueryTriggers { Ignore, Collide };

/// Queries and settings of the scene's physics world.
class Physics {
public:
    static constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;

    static Vec3 gravity();  ///< (0, 0, 9.81) at first: into the table
    static void setGravity(const Vec3& g);

    /// Sweeps a sphere along `direction` (normalized) up to `maxDistance`; the nearest hit
    /// among colliders on layers in `layerMask`. Shapes that already overlap the sphere at
    /// the origin are not hit (as in the usual game engine).
    static std::optional<RaycastHit> SphereCast(const Vec3& origin, float radius,
                                                const Vec3& direction, float maxDistance,
                                                std::uint32_t layerMask = AllLayers,
                                                QueryTriggers triggers = QueryTriggers::Collide);
    /// Objects on these two layers pass through each other (queries still see both).
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);

    static std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction,
                                             float maxDistance, std::uint32_t layerMask = AllLayers,
                                             QueryTriggers triggers = QueryTriggers::Collide);
};

}  // namespace engine
