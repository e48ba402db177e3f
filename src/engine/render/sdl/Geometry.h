#pragma once

#include <SDL.h>

#include <vector>

#include "engine/core/Math.h"

namespace engine::sdl {

/// Triangles for SDL_RenderGeometry, three vertices each, in target pixels (origin top-left,
/// y down). Edges that should look smooth get a one-pixel rim whose outer vertices have
/// alpha 0, since SDL draws triangles without anti-aliasing.
struct Triangles {
    std::vector<SDL_Vertex> vertices;

    void add(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
        vertices.push_back(a);
        vertices.push_back(b);
        vertices.push_back(c);
    }
    /// The quad a-b-c-d, corners in order around it.
    void quad(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const SDL_Vertex& d) {
        add(a, b, c);
        add(a, c, d);
    }
    bool empty() const { return vertices.empty(); }
    void clear() { vertices.clear(); }
};

SDL_Color toSdl(const Color& c);
inline SDL_Vertex vertex(SDL_FPoint p, SDL_Color c, SDL_FPoint uv = {0, 0}) { return {p, c, uv}; }

/// The parallelogram with corner `origin` and sides `du`, `dv` in pixels, showing the texture
/// window [u0, u0 + su] x [v0, v0 + sv] (texture units, v up from the picture's bottom) with the
/// picture repeated: one tile per whole repeat, since SDL clamps coordinates outside 0 to 1.
/// At most `maxTiles` tiles a side; past that the window is narrowed.
void addTiledQuad(Triangles& out, SDL_FPoint origin, SDL_FPoint du, SDL_FPoint dv, float u0,
                  float su, float v0, float sv, SDL_Color color, int maxTiles = 64);

}  // namespace engine::sdl
