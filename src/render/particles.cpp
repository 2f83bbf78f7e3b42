// The particle effects; see particles.h.
#include "render/particles.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// Turns the play state of particle systems into moving particles. Each Update compares every
// system's play count with its Track, spawns through Burst or Emit, drops the particles of systems
// no longer listed, then ages and moves the rest. Particles carry their system's serial as owner,
// which is what ties them to a Track.
constexpr float kTwoPi = 6.28318530718f;
constexpr float kConfettiSeconds = 3.0f;

// Confetti colours, multiplied by the system's start colour.
const engine::Color kConfetti[] = {{1.0f, 0.35f, 0.4f, 1}, {1.0f, 0.8f, 0.2f, 1},   {0.3f, 0.8f, 0.45f, 1},
                                   {0.3f, 0.6f, 1.0f, 1},  {0.75f, 0.45f, 1.0f, 1}, {1.0f, 0.55f, 0.2f, 1}};

}  // namespace

engine::Color DisplayColor(engine::Color c) {
    const float m = std::max({c.r, c.g, c.b});
    engine::Color out{std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
                      std::clamp(c.a, 0.0f, 1.0f)};
    if (m > 1) {
        // For (2, 1, 0) the maximum is 2 and w is 0.5: the scaled (1, 0.5, 0) becomes (1, 0.75,
        // 0.5).
        const float w = (m - 1) / m;
        auto tint = [&](float v) {
            const float base = std::max(0.0f, v / m);
            return base + (1 - base) * w;
        };
        out.r = tint(c.r), out.g = tint(c.g), out.b = tint(c.b);
    }
    return out;
}

float ParticleField::Random() {
    // xorshift64*: a private source, so drawing particles never changes the game's random sequence.
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    // Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215 /
    // 16777216 and 1 is never returned.
    return static_cast<float>((rng_ * 0x2545F4914F6CDD1DULL) >> 40) / static_cast<float>(1 << 24);
}

// Forgetting the tracks makes each system count as new, so one still playing a burst sprays again
// on the next Update.
void ParticleField::Clear() {
    particles_.clear();
    tracks_.clear();
}

void ParticleField::Burst(const engine::ParticleSystem& ps, Vec3 at, engine::Color color) {
    // Fewer chips when the field is crowded (a capture of a huge region bursts thousands of tiles at once).
    const std::size_t room = kMaxParticles - std::min(kMaxParticles, particles_.size());
    // More than 8000 free places give 10 chips, more than 2000 give 4, any at all give 1. Each
    // step fits the room left, so the cap holds.
    int n = room > kMaxParticles / 2 ? 10 : (room > kMaxParticles / 8 ? 4 : (room > 0 ? 1 : 0));
    for (int i = 0; i < n; ++i) {
        Particle p;
        p.owner = ps.Serial();
        const float a = Range(0, kTwoPi), spread = Range(0.6f, 1.6f);
        p.position = at + Vec3{std::cos(a) * 0.25f, 0.3f, std::sin(a) * 0.25f};
        p.velocity = {std::cos(a) * spread, Range(2.2f, 3.6f), std::sin(a) * spread};
        p.gravity = 9.0f;
        p.life = Range(0.5f, 0.8f);
        p.size = Range(0.11f, 0.17f);
        p.spin = Range(0, 360);
        p.spinSpeed = Range(-540, 540);
        p.color = color;
        particles_.push_back(p);
    }
}

void ParticleField::Emit(const engine::ParticleSystem& ps, Track& t, Vec3 at, engine::Color color, float dt,
                         double now, const Bounds& board) {
    if (ps.effect == "stars") {
        // carry saves fractions between frames: at 60 frames a second each adds about 0.23, so the
        // first star comes on the fifth frame and 0.17 is left over.
        t.carry += 14 * dt;
        for (; t.carry >= 1 && particles_.size() < kMaxParticles; t.carry -= 1) {
            Particle p;
            p.owner = ps.Serial();
            p.orbit = true;
            p.center = at + Vec3{0, 1.35f, 0};
            p.spin = Range(0, 360);         // angle around the centre
            p.spinSpeed = Range(200, 320);  // degrees a second
            p.life = Range(0.6f, 0.9f);
            p.size = Range(0.09f, 0.14f);
            p.sway = Range(0.3f, 0.45f);  // orbit radius
            p.color = color;
            particles_.push_back(p);
        }
    } else if (ps.effect == "confetti") {
        if (now - ps.playedAt > kConfettiSeconds) return;
        const float w = board.max.x - board.min.x + 2, d = board.max.z - board.min.z + 2;
        // Flakes per second grow with the board's area: a 10 by 10 board gives 12 * 12 * 1.5 =
        // 216. Small boards are raised to 60, large ones held at 400.
        t.carry += std::clamp(w * d * 1.5f, 60.0f, 400.0f) * dt;
        for (; t.carry >= 1 && particles_.size() < kMaxParticles; t.carry -= 1) {
            Particle p;
            p.owner = ps.Serial();
            p.position = {Range(board.min.x - 1, board.max.x + 1), board.max.y + Range(2.5f, 4.5f),
                          Range(board.min.z - 1, board.max.z + 1)};
            // Gravity stays 0 for flakes, so they sink at a steady speed.
            p.velocity = {Range(-0.3f, 0.3f), Range(-1.8f, -1.1f), Range(-0.3f, 0.3f)};
            p.life = Range(2.5f, 3.5f);
            p.size = Range(0.12f, 0.2f);
            p.flat = true;
            p.spin = Range(0, 360);
            p.spinSpeed = Range(-360, 360);
            p.sway = Range(0.5f, 1.5f);
            const engine::Color& k = kConfetti[static_cast<int>(Random() * 6) % 6];
            p.color = {k.r * color.r, k.g * color.g, k.b * color.b, 1};
            particles_.push_back(p);
        }
    }
}

void ParticleField::Update(engine::Engine& engine, float dt, const Bounds& board) {
    Update(engine.FindObjectsOfType<engine::ParticleSystem>(), engine.Time(), dt, board);
}

void ParticleField::Update(const std::vector<engine::ParticleSystem*>& systems, double now, float dt,
                           const Bounds& board) {
    // Mark and sweep: systems in the list set the flag again below, and tracks left unmarked are
    // removed with their particles.
    for (auto& [serial, t] : tracks_) t.alive = false;
    for (engine::ParticleSystem* ps : systems) {
        Track& t = tracks_[ps->Serial()];
        t.alive = true;
        const Vec3 at = ps->transform().position();
        const engine::Color color = DisplayColor(ps->startColor);
        // A new play: a system seen for the first time counts as played when it plays now.
        const bool played = t.seen ? ps->plays > t.plays : (ps->playing && ps->plays > 0);
        // Must follow the test above, which needs the old values. Several plays since the last
        // Update still make one burst.
        t.seen = true;
        t.plays = ps->plays;
        if (played && ps->effect != "stars" && ps->effect != "confetti") Burst(*ps, at, color);
        if (ps->playing) Emit(*ps, t, at, color, dt, now, board);
        t.position = at;
    }
    // Systems that went away take their particles with them.
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        if (!it->second.alive) {
            const std::uint64_t gone = it->first;
            particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                            [gone](const Particle& p) { return p.owner == gone; }),
                             particles_.end());
            it = tracks_.erase(it);
        } else {
            ++it;
        }
    }
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The last particle fills the gap, so i stays put to visit it next. The order of
            // particles is not kept.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.spin += p.spinSpeed * dt;
        if (p.orbit) {
            // Orbiting stars are placed from their angle each frame instead of being integrated;
            // the doubled angle makes them bob twice per turn.
            const float a = p.spin * kTwoPi / 360.0f;
            p.position = p.center + Vec3{std::cos(a) * p.sway, 0.15f * std::sin(a * 2), std::sin(a) * p.sway};
        } else {
            p.velocity.y -= p.gravity * dt;
            Vec3 v = p.velocity;
            // Sway goes into the copy only, so it swings the flake without building up in its
            // velocity.
            if (p.sway > 0) v.x += std::sin(p.age * 3 + p.spin * 0.01f) * p.sway;
            p.position += v * dt;
        }
        ++i;
    }
}

}  // namespace render
