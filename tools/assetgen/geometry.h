// geometry.h -- 2-D points, angles and the deterministic noise the generators draw with
#pragma once

#include <cmath>
#include <cstdint>

namespace tarn::assetgen {

constexpr float kPi = 3.14159265358979f;

struct Vec2 {
    float x = 0, y = 0;
    Vec2 operator+(Vec2 o) const { return { x + o.x, y + o.y }; }
    Vec2 operator-(Vec2 o) const { return { x - o.x, y - o.y }; }
    Vec2 operator*(float s) const { return { x * s, y * s }; }
    float Dot(Vec2 o) const { return x * o.x + y * o.y; }
    float Length() const { return std::sqrt(x * x + y * y); }
};

inline float Radians(float degrees) { return degrees * kPi / 180.0f; }

// The unit vector `degrees` counter-clockwise from +x.
inline Vec2 Direction(float degrees) { return { std::cos(Radians(degrees)), std::sin(Radians(degrees)) }; }

// `v` turned `degrees` counter-clockwise.
inline Vec2 Rotate(Vec2 v, float degrees)
{
    const float c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    return { v.x * c - v.y * s, v.x * s + v.y * c };
}

// A well-mixed 32-bit hash of two integers and a seed: the only source of "randomness", so the
// same build always draws and sounds the same.
inline uint32_t Hash(int32_t a, int32_t b, uint32_t seed = 0)
{
    uint32_t h = static_cast<uint32_t>(a) * 374761393u + static_cast<uint32_t>(b) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Hash(a, b, seed) as a float in [0, 1).
inline float Hash01(int32_t a, int32_t b, uint32_t seed = 0)
{
    return static_cast<float>(Hash(a, b, seed) >> 8) / 16777216.0f;
}

} // namespace tarn::assetgen
