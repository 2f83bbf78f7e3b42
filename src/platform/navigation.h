// Navigation: a walkable surface made of square cells and an agent component that walks its scene object to
// a destination over it.
//
// What it must do: find a route from the agent to its destination over the walkable cells only, make it
// straight where the ground allows (an agent crosses open ground in one straight line, not in steps from
// cell to cell), and walk it with a top speed, an acceleration, braking and a stopping distance, turning the
// object toward where it walks. The destination may change every frame. An unreachable destination (a cell
// that is not walkable, or one that no walkable route leads to) leaves the agent standing with no path; it
// tries again every `repathInterval` seconds for as long as the destination stays set, so it sets off as soon
// as a route appears. A route whose cells stop being walkable is replaced at the next check.
//
// Assumptions: the surface is flat and lies in the world's x/z plane; cell (x, z) is the square of side 1
// centred on the world point (x, z), its edges at x +- 0.5 and z +- 0.5 (a point on an edge counts for the
// cell on its + side). The engine does not know what makes a cell walkable: the game hands it a `NavSurface`
// (its own implementation, or a `FunctionNavSurface` around a predicate), either on each agent (`surface`)
// or as the thread's default surface (`SetDefaultNavSurface`). The agent moves only x and z; its height
// stays what it is, and distances along the route are horizontal. Agents do not avoid one another.
//
// Algorithm and data:
// - Route: A* over cells, 8-connected (a diagonal step only where both cells beside it are walkable, so a
//   route never cuts a corner of a hole), step costs 1 and sqrt(2), octile-distance heuristic. The open list
//   is a binary heap ordered by (f, h, insertion number) and neighbours are visited in a fixed order, so the
//   same surface always gives the same route. Nodes live in a hash map keyed by cell; the search gives up
//   (no route) after `maxSearchNodes` expansions. An agent standing on a cell that is not walkable starts
//   from the nearest walkable one of the eight around it, if any.
// - Straightening (string pulling): the route's points are the centres of its cells after the first, then
//   the destination itself. From the agent's position the walk goes to the furthest point that can be seen
//   without interruption, then on from there. "Seen" means the segment, and the two segments beside it at
//   `radius` to the left and right, cross only walkable cells (a grid walk over every cell a segment
//   touches; passing exactly through a cell corner needs both cells beside the corner).
// - Walking: each frame the speed goes toward its target by at most acceleration x dt; the target is `speed`,
//   lowered with `autoBraking` to the fastest speed from which slowing down by acceleration x dt per frame
//   still stops within the room left (room = remaining distance - stoppingDistance; about
//   sqrt(2 x acceleration x room)), and 0 once there. The agent then moves speed x dt
//   along the straightened route, never past the stopping point, and turns its yaw toward the direction it
//   moved by at most angularSpeed x dt degrees (yaw 0 faces +z).
//
// Defaults (docs/navigation.md): speed 3.5, acceleration 8, angularSpeed 120, stoppingDistance 0,
// autoBraking on, radius 0.2, repathInterval 0.5 s, maxSearchNodes 1048576.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/engine.h"

namespace engine {

struct NavCell {
    int x = 0;
    int z = 0;
    constexpr bool operator==(const NavCell&) const = default;
};

// The cell a world point lies in: x and z rounded to the nearest integer, halves up.
NavCell NavCellOf(Vec3 p);
inline Vec3 NavCellCentre(NavCell c, float y = 0) {
    return {static_cast<float>(c.x), y, static_cast<float>(c.z)};
}

// Which cells may be walked on.
class NavSurface {
  public:
    virtual ~NavSurface() = default;
    virtual bool Walkable(int x, int z) const = 0;
};

// A surface given by a predicate; no predicate: nothing is walkable.
class FunctionNavSurface final : public NavSurface {
  public:
    explicit FunctionNavSurface(std::function<bool(int x, int z)> walkable)
        : walkable_(std::move(walkable)) {}
    bool Walkable(int x, int z) const override { return walkable_ && walkable_(x, z); }

  private:
    std::function<bool(int, int)> walkable_;
};

// The surface of agents that have none of their own, for the calling thread (like the engine itself).
void SetDefaultNavSurface(std::shared_ptr<const NavSurface> surface);
std::shared_ptr<const NavSurface> DefaultNavSurface();

// --- queries, also usable without an agent ----------------------------------------------------------------
// The A* route from `from` to `to`, both included; empty when either is not walkable or no route exists
// within maxNodes expansions.
std::vector<NavCell> FindCellPath(const NavSurface& surface, NavCell from, NavCell to,
                                  std::size_t maxNodes = std::size_t{1} << 20);
// Whether the segment from a to b (x and z; y is ignored), widened by `radius` on both sides, crosses only
// walkable cells.
bool SegmentWalkable(const NavSurface& surface, Vec3 a, Vec3 b, float radius);
// The straightened route from `from` to `to`: the corner points to walk through, the last one `to` (each
// with from.y as its height). False, and no corners, when `to` cannot be reached.
bool CalculatePath(const NavSurface& surface, Vec3 from, Vec3 to, float radius, std::size_t maxNodes,
                   std::vector<Vec3>& corners);

enum class NavPathStatus { PathComplete, PathInvalid };

// ---------------------------------------------------------------------------------------------------------
class NavMeshAgent : public Component {
  public:
    // --- authored values ---
    float speed = 3.5f;             // top speed, world units per second
    float acceleration = 8.0f;      // units per second squared; 0 or less: the speed changes at once
    float angularSpeed = 120.0f;    // degrees per second when turning toward the walking direction
    float stoppingDistance = 0.0f;  // stop this far (along the route) before the destination
    bool autoBraking = true;        // slow down so as to stop at the stopping point
    float radius = 0.2f;            // clearance kept from cells that are not walkable when straightening
    float repathInterval = 0.5f;    // seconds between route checks and retries of an unreachable destination
    std::size_t maxSearchNodes = std::size_t{1} << 20;
    bool updateRotation = true;                 // turn the object's yaw toward the walking direction
    bool isStopped = false;                     // keeps the route but does not move
    std::shared_ptr<const NavSurface> surface;  // none: the thread's default surface

    // Sets the destination and plans the route at once when it changed (or when an earlier attempt failed
    // and repathInterval has passed). Returns whether the agent has a route to it.
    bool SetDestination(Vec3 target);
    // Forgets the destination and the route; the agent stops where it is.
    void ResetPath();
    // Moves the object to `position` at once, keeping the destination and planning anew from there.
    void Warp(Vec3 position);

    Vec3 destination() const { return destination_; }
    bool hasDestination() const { return hasDestination_; }
    bool hasPath() const { return hasPath_; }
    bool pathPending() const { return false; }  // routes are planned at once
    NavPathStatus pathStatus() const {
        return hasPath_ ? NavPathStatus::PathComplete : NavPathStatus::PathInvalid;
    }
    // Horizontal distance left along the route to the destination; infinity without a route.
    float remainingDistance() const;
    Vec3 velocity() const { return velocity_; }
    float currentSpeed() const { return speed_; }
    // The corner the agent walks toward (its own position without a route).
    Vec3 steeringTarget() const;
    // The corners still ahead, the last one the destination.
    std::vector<Vec3> corners() const;
    // How many times a route was planned (tests and tools).
    std::size_t plans() const { return plans_; }

    void Update() override;

  private:
    const NavSurface* Surface() const;
    void Plan();
    bool RouteStillWalkable() const;
    void Walk(float dt);
    void Turn(Vec3 direction, float dt);

    Vec3 destination_{0, 0, 0};
    bool hasDestination_ = false;
    bool hasPath_ = false;
    std::vector<Vec3> corners_;  // x and z used
    std::size_t next_ = 0;       // the corner walked toward
    float speed_ = 0;
    Vec3 velocity_{0, 0, 0};
    double lastPlan_ = -std::numeric_limits<double>::infinity();
    double lastCheck_ = 0;
    std::size_t plans_ = 0;
    std::shared_ptr<const NavSurface> planSurface_;  // keeps the surface in use alive
};

}  // namespace engine
