#pragma once

#include <memory>
#include <string>

#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "scenes/Tables.h"

/// Physics layers of the game scene.
namespace sceneLayer {
inline constexpr int kTable = 0;        ///< cushions, jaws, rails, pocket cups
inline constexpr int kTrigger = 2;      ///< pockets, pocket mouths, cushion volumes, hide zone
inline constexpr int kCueBall = 8;      ///< the cue ball (11 while its tunnelling check is armed)
inline constexpr int kObjectBall = 10;  ///< object balls; the hide zone puts away what it holds
inline constexpr int kTube = 12;        ///< the potted-ball tube
inline constexpr int kPotted = 13;      ///< balls a pocket has caught: out of reach of play
}  // namespace sceneLayer

/// The materials the table's solids and the balls share, tuned together: the engine averages
/// two materials' bounciness, so a ball (0.95) meets a cushion at 0.75 and a ball at 0.95.
struct TableMaterials {
    std::shared_ptr<engine::PhysicMaterial> ball, cushion, dead;
    static const TableMaterials& get();
};

/// Where a table's wood ends, in the scene: the rectangle its rails enclose.
struct TableOutline {
    float left, right, bottom, top;
};
TableOutline tableOutline(const TableLayout& layout);

/// The strip beside a table's right rail where the potted-ball tube stands.
inline constexpr float kTubeStrip = 0.28f;

/// Builds one table as a root object named `name`, centred on its playing area. The first
/// time it is shown (activated) it is furnished: the floor of the room round it, the masks
/// "CueHideLeft" and "CueHideRight" that show that floor over the cue beyond the left rail
/// and beyond the tube's strip at the right, its picture, cushions and jaws tagged
/// "bumper" with a trigger volume over each, the rails, six pockets (trigger volumes "Pot1"
/// to "Pot6" over a cup that catches the dropped balls, with a `speeduppots` mouth in its
/// throat), and the rack markers "1" to "N" tagged "ballposition" and the "WhiteBallPos"
/// marker.
engine::GameObject& buildTable(const TableLayout& layout, const std::string& name);
