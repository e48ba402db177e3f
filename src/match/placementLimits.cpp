/*
 * Finds a placement rectangle by scanning a small constant list in which table numbers 0 to 19 are
 * grouped by shared rectangle; table 7, for instance, is found in the first row.
 */
#include "match/placementLimits.h"

#include <array>

namespace {

struct Entry {
    std::array<int, 4> tables;  ///< -1 pads the shorter lists
    PlacementLimits limits;
};

constexpr std::array<Entry, 9> kLimits{{
    {{0, 1, 6, 7}, {-5.165136f, 5.202874f, -3.097622f, 1.804678f}},
    {{2, 3, -1, -1}, {-2.617926f, 2.247273f, -2.931256f, 1.640058f}},
    {{4, 5, -1, -1}, {-1.0013934f, 0.5739191f, -2.953603f, 1.640058f}},
    {{8, 9, -1, -1}, {-3.79368f, 3.395111f, -1.838948f, 0.5425022f}},
    {{10, 11, -1, -1}, {-3.735953f, 2.890714f, -2.865357f, 1.63131f}},
    {{12, 13, -1, -1}, {-4.454245f, 4.052359f, -2.34434f, 1.021462f}},
    {{14, 15, -1, -1}, {-2.372183f, 1.95843f, -2.936505f, 1.608155f}},
    {{16, 17, -1, -1}, {-3.905833f, 3.335943f, -2.216145f, 0.8545012f}},
    {{18, 19, -1, -1}, {-4.394811f, 3.920192f, -2.934318f, 1.64182f}},
}};

}  // namespace

std::optional<PlacementLimits> placementLimits(int tableNumber) {
    // Without this check a table number of -1 would match the padding and return the rectangle of
    // tables 2 and 3.
    if (tableNumber < 0) return std::nullopt;
    for (const Entry& e : kLimits)
        for (int t : e.tables)
            if (t == tableNumber) return e.limits;
    return std::nullopt;
}
