// Navigation over walkable cells; see navigation.h for the contract, the route search, the straightening and
// the walking rules.
#include "platform/navigation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <unordered_map>

namespace engine {

namespace {

thread_local std::shared_ptr<const NavSurface> g_defaultSurface;

constexpr float kSqrt2 = 1.41421356237f;

std::uint64_t CellKey(int x, int z) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
}

// floor(v) as a cell number; points beyond the cell range saturate instead of overflowing the conversion.
int FloorCell(float v) {
    if (std::isnan(v)) return 0;
    const float r = std::floor(v);
    constexpr float kTwo31 = 2147483648.0f;
    if (r >= kTwo31) return std::numeric_limits<int>::max();
    if (r < -kTwo31) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}
int RoundUp(float v) {
    return FloorCell(v + 0.5f);
}
// a + d with wrap-around at the ends of the cell range (never undefined).
int Step(int a, int d) {
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(d));
}

float Octile(NavCell a, NavCell b) {
    const float dx = static_cast<float>(std::abs(static_cast<long long>(a.x) - b.x));
    const float dz = static_cast<float>(std::abs(static_cast<long long>(a.z) - b.z));
    const float lo = std::min(dx, dz), hi = std::max(dx, dz);
    return (hi - lo) + kSqrt2 * lo;
}

float Flat(Vec3 a, Vec3 b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Every cell the segment a -> b touches is walkable. Coordinates are shifted by half a cell so that cell k
// covers [k, k + 1) and a grid walk (Amanatides and Woo) visits the cells in order.
bool LineWalkable(const NavSurface& s, float ax, float az, float bx, float bz) {
    const float u0 = ax + 0.5f, w0 = az + 0.5f, u1 = bx + 0.5f, w1 = bz + 0.5f;
    int cx = FloorCell(u0), cz = FloorCell(w0);
    const int ex = FloorCell(u1), ez = FloorCell(w1);
    if (!s.Walkable(cx, cz)) return false;
    const float dx = u1 - u0, dz = w1 - w0;
    const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int sz = dz > 0 ? 1 : (dz < 0 ? -1 : 0);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float tdx = sx != 0 ? 1.0f / std::abs(dx) : kInf;
    const float tdz = sz != 0 ? 1.0f / std::abs(dz) : kInf;
    float tx = sx > 0 ? (static_cast<float>(cx) + 1 - u0) * tdx
                      : (sx < 0 ? (u0 - static_cast<float>(cx)) * tdx : kInf);
    float tz = sz > 0 ? (static_cast<float>(cz) + 1 - w0) * tdz
                      : (sz < 0 ? (w0 - static_cast<float>(cz)) * tdz : kInf);
    // Never more steps than cells between the ends (guards against rounding at the far end).
    long long budget = std::abs(static_cast<long long>(ex) - cx) + std::abs(static_cast<long long>(ez) - cz);
    constexpr float kCorner = 1e-6f;
    while ((cx != ex || cz != ez) && budget-- > 0) {
        if (tx < tz - kCorner) {
            cx = Step(cx, sx);
            tx += tdx;
        } else if (tz < tx - kCorner) {
            cz = Step(cz, sz);
            tz += tdz;
        } else {
            // Through a corner: both cells beside it count as touched.
            if (!s.Walkable(Step(cx, sx), cz) || !s.Walkable(cx, Step(cz, sz))) return false;
            cx = Step(cx, sx);
            cz = Step(cz, sz);
            tx += tdx;
            tz += tdz;
            --budget;
        }
        if (!s.Walkable(cx, cz)) return false;
    }
    return true;
}

struct Open {
    float f, h;
    std::uint64_t seq;
    NavCell cell;
    bool operator>(const Open& o) const {
        if (f != o.f) return f > o.f;
        if (h != o.h) return h > o.h;
        return seq > o.seq;
    }
};

struct Node {
    float g;
    NavCell parent;
    bool closed;
};

}  // namespace

NavCell NavCellOf(Vec3 p) {
    return {RoundUp(p.x), RoundUp(p.z)};
}

void SetDefaultNavSurface(std::shared_ptr<const NavSurface> surface) {
    g_defaultSurface = std::move(surface);
}
std::shared_ptr<const NavSurface> DefaultNavSurface() {
    return g_defaultSurface;
}

std::vector<NavCell> FindCellPath(const NavSurface& surface, NavCell from, NavCell to, std::size_t maxNodes) {
    std::vector<NavCell> route;
    if (!surface.Walkable(from.x, from.z) || !surface.Walkable(to.x, to.z)) return route;
    // Orthogonal steps first (+z, -z, -x, +x), then the diagonals.
    static constexpr int kDx[8] = {0, 0, -1, 1, 1, -1, -1, 1};
    static constexpr int kDz[8] = {1, -1, 0, 0, 1, 1, -1, -1};
    std::unordered_map<std::uint64_t, Node> nodes;
    std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
    std::uint64_t seq = 0;
    nodes[CellKey(from.x, from.z)] = {0, from, false};
    open.push({Octile(from, to), Octile(from, to), seq++, from});
    std::size_t expanded = 0;
    bool found = false;
    while (!open.empty()) {
        const Open top = open.top();
        open.pop();
        Node& node = nodes[CellKey(top.cell.x, top.cell.z)];
        if (node.closed) continue;
        node.closed = true;
        if (top.cell == to) {
            found = true;
            break;
        }
        if (++expanded > maxNodes) break;
        const float g = node.g;
        bool walk[4] = {false, false, false, false};
        for (int i = 0; i < 8; ++i) {
            const NavCell n{Step(top.cell.x, kDx[i]), Step(top.cell.z, kDz[i])};
            bool ok;
            if (i < 4) {
                ok = surface.Walkable(n.x, n.z);
                walk[i] = ok;
            } else {
                // The two orthogonal cells beside the diagonal step.
                const bool sideX = kDx[i] < 0 ? walk[2] : walk[3];
                const bool sideZ = kDz[i] < 0 ? walk[1] : walk[0];
                ok = sideX && sideZ && surface.Walkable(n.x, n.z);
            }
            if (!ok) continue;
            const float ng = g + (i < 4 ? 1.0f : kSqrt2);
            auto [it, inserted] = nodes.try_emplace(CellKey(n.x, n.z), Node{ng, top.cell, false});
            if (!inserted) {
                if (it->second.closed || it->second.g <= ng) continue;
                it->second.g = ng;
                it->second.parent = top.cell;
            }
            const float h = Octile(n, to);
            open.push({ng + h, h, seq++, n});
        }
    }
    if (!found) return route;
    for (NavCell c = to;;) {
        route.push_back(c);
        if (c == from) break;
        c = nodes[CellKey(c.x, c.z)].parent;
    }
    std::reverse(route.begin(), route.end());
    return route;
}

bool SegmentWalkable(const NavSurface& surface, Vec3 a, Vec3 b, float radius) {
    if (!LineWalkable(surface, a.x, a.z, b.x, b.z)) return false;
    const float len = Flat(a, b);
    if (radius <= 0 || len <= 0) return true;
    const float nx = -(b.z - a.z) / len * radius, nz = (b.x - a.x) / len * radius;
    return LineWalkable(surface, a.x + nx, a.z + nz, b.x + nx, b.z + nz) &&
           LineWalkable(surface, a.x - nx, a.z - nz, b.x - nx, b.z - nz);
}

bool CalculatePath(const NavSurface& surface, Vec3 from, Vec3 to, float radius, std::size_t maxNodes,
                   std::vector<Vec3>& corners) {
    corners.clear();
    NavCell start = NavCellOf(from);
    const NavCell goal = NavCellOf(to);
    bool snapped = false;
    if (!surface.Walkable(start.x, start.z)) {
        // Off the surface: the nearest walkable cell of the eight around, the first in a fixed order on ties.
        static constexpr int kDx[8] = {0, 0, -1, 1, 1, -1, -1, 1};
        static constexpr int kDz[8] = {1, -1, 0, 0, 1, 1, -1, -1};
        float best = std::numeric_limits<float>::infinity();
        const NavCell here = start;
        for (int i = 0; i < 8; ++i) {
            const NavCell n{Step(here.x, kDx[i]), Step(here.z, kDz[i])};
            if (!surface.Walkable(n.x, n.z)) continue;
            const float d = Flat(from, NavCellCentre(n));
            if (d < best) {
                best = d;
                start = n;
                snapped = true;
            }
        }
        if (!snapped) return false;
    }
    const std::vector<NavCell> cells = FindCellPath(surface, start, goal, maxNodes);
    if (cells.empty()) return false;
    std::vector<Vec3> points;
    points.reserve(cells.size() + 1);
    if (snapped) points.push_back(NavCellCentre(cells.front(), from.y));
    for (std::size_t i = 1; i + 1 < cells.size(); ++i) points.push_back(NavCellCentre(cells[i], from.y));
    points.push_back({to.x, from.y, to.z});
    // String pulling: from where we are, on to the furthest point in sight.
    Vec3 at = from;
    std::size_t i = 0;
    while (i < points.size()) {
        std::size_t j = i;
        while (j + 1 < points.size() && SegmentWalkable(surface, at, points[j + 1], radius)) ++j;
        corners.push_back(points[j]);
        at = points[j];
        i = j + 1;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------

const NavSurface* NavMeshAgent::Surface() const {
    if (surface) return surface.get();
    return g_defaultSurface.get();
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    const bool same = hasDestination_ && target.x == destination_.x && target.z == destination_.z;
    destination_ = target;
    hasDestination_ = true;
    if (same && (hasPath_ || Now() - lastPlan_ < repathInterval)) return hasPath_;
    Plan();
    return hasPath_;
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    hasPath_ = false;
    corners_.clear();
    next_ = 0;
    speed_ = 0;
    velocity_ = {0, 0, 0};
}

void NavMeshAgent::Warp(Vec3 position) {
    transform().SetPosition(position);
    speed_ = 0;
    velocity_ = {0, 0, 0};
    if (hasDestination_) Plan();
}

void NavMeshAgent::Plan() {
    lastPlan_ = lastCheck_ = Now();
    ++plans_;
    corners_.clear();
    next_ = 0;
    planSurface_ = surface ? surface : g_defaultSurface;
    const NavSurface* s = planSurface_.get();
    hasPath_ = s && CalculatePath(*s, transform().position(), destination_, radius, maxSearchNodes, corners_);
    if (!hasPath_) {
        speed_ = 0;
        velocity_ = {0, 0, 0};
    }
}

bool NavMeshAgent::RouteStillWalkable() const {
    const NavSurface* s = Surface();
    if (!s || s != planSurface_.get()) return false;
    Vec3 at = transform().position();
    // An agent standing off the surface on its way back to it is checked from its first corner on.
    const NavCell here = NavCellOf(at);
    if (!s->Walkable(here.x, here.z)) {
        if (next_ >= corners_.size()) return false;
        at = corners_[next_];
        for (std::size_t i = next_ + 1; i < corners_.size(); ++i) {
            if (!SegmentWalkable(*s, at, corners_[i], 0)) return false;
            at = corners_[i];
        }
        return true;
    }
    for (std::size_t i = next_; i < corners_.size(); ++i) {
        if (!SegmentWalkable(*s, at, corners_[i], 0)) return false;
        at = corners_[i];
    }
    return true;
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath_) return std::numeric_limits<float>::infinity();
    float d = 0;
    Vec3 at = transform().position();
    for (std::size_t i = next_; i < corners_.size(); ++i) {
        d += Flat(at, corners_[i]);
        at = corners_[i];
    }
    return d;
}

Vec3 NavMeshAgent::steeringTarget() const {
    const Vec3 p = transform().position();
    if (!hasPath_ || next_ >= corners_.size()) return p;
    return {corners_[next_].x, p.y, corners_[next_].z};
}

std::vector<Vec3> NavMeshAgent::corners() const {
    if (!hasPath_) return {};
    const float y = transform().position().y;
    std::vector<Vec3> out;
    for (std::size_t i = next_; i < corners_.size(); ++i) out.push_back({corners_[i].x, y, corners_[i].z});
    return out;
}

void NavMeshAgent::Update() {
    if (!hasDestination_) return;
    const double now = Now();
    if (!hasPath_) {
        if (now - lastPlan_ >= repathInterval) Plan();
    } else if (now - lastCheck_ >= repathInterval) {
        lastCheck_ = now;
        if (!RouteStillWalkable()) Plan();
    }
    if (!hasPath_ || isStopped) {
        speed_ = 0;
        velocity_ = {0, 0, 0};
        return;
    }
    Walk(DeltaTime());
}

void NavMeshAgent::Walk(float dt) {
    const float room = remainingDistance() - stoppingDistance;
    float target = std::max(0.0f, speed);
    if (room <= 0) {
        target = 0;
    } else if (autoBraking && acceleration > 0) {
        // The fastest speed from which slowing down by acceleration x dt per frame still stops within
        // `room`: v^2 / 2a + v dt / 2 = room.
        const float half = 0.5f * acceleration * dt;
        target = std::min(target, std::sqrt(half * half + 2 * acceleration * room) - half);
    }
    if (acceleration <= 0) {
        speed_ = target;
    } else if (speed_ < target) {
        speed_ = std::min(target, speed_ + acceleration * dt);
    } else {
        speed_ = std::max(target, speed_ - acceleration * dt);
    }
    const Vec3 start = transform().position();
    float step = std::min(speed_ * dt, std::max(0.0f, room));
    if (room <= 0) speed_ = 0;
    Vec3 at = start;
    while (step > 0 && next_ < corners_.size()) {
        const Vec3 c{corners_[next_].x, at.y, corners_[next_].z};
        const float d = Flat(at, c);
        if (step >= d) {
            at = c;
            step -= d;
            if (next_ + 1 < corners_.size()) {
                ++next_;
            } else {
                break;
            }
        } else {
            at = at + (c - at) * (step / d);
            step = 0;
        }
    }
    // Corners reached exactly are passed, so the next frame heads for the following one.
    while (next_ + 1 < corners_.size() && Flat(at, corners_[next_]) == 0) ++next_;
    const Vec3 moved = at - start;
    velocity_ = dt > 0 ? moved * (1.0f / dt) : Vec3{0, 0, 0};
    if (moved.x != 0 || moved.z != 0) {
        transform().SetPosition(at);
        if (updateRotation) Turn(moved, dt);
    }
}

void NavMeshAgent::Turn(Vec3 direction, float dt) {
    const float want = std::atan2(direction.x, direction.z) * (180.0f / 3.14159265358979323846f);
    Vec3 e = transform().localEulerAngles();
    float diff = std::fmod(want - e.y, 360.0f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    const float most = angularSpeed > 0 ? angularSpeed * dt : std::abs(diff);
    e.y += std::clamp(diff, -most, most);
    transform().SetLocalEulerAngles(e);
}

}  // namespace engine
