/*
 * Turns the JSON text of a table into a checked layout: cue ball, rack positions, colours and
 * playing area. A loader first takes the area for a table number, then reads the text and hands
 * both to the parser, which expands each rack group into points, shifts them to the table's centre
 * and checks the whole placement. Faults found on the way are thrown as one private type and end
 * in the parser as an error string. When the text is absent or rejected, the loader logs the
 * reason and builds a plain triangle for the same area, so callers get a layout either way.
 */
#include "scenes/Tables.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "match/placementLimits.h"

using engine::Color;
using engine::Vec2;
using nlohmann::json;

namespace {

/// Rack balls sit this far apart, centre to centre: touching, with a hair of air so the
/// physics starts them apart.
constexpr float kRackSpacing = 2 * kBallRadius;
/// The cue ball's start keeps at least the ball-in-hand clearance from the rack.
constexpr float kCueBallClearance = 0.38f;

float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float distance(Vec2 a, Vec2 b) { return length({a.x - b.x, a.y - b.y}); }

// Thrown by the helpers below for a fault in the table's data; `why` becomes the text that
// `parseTable` hands back. `builtIn` catches it too, as the sign that a rack of that size does not
// fit.
struct BadTable {
    std::string why;
};

// Reads a pair such as [1.5, -2]. A missing key reaches this as a JSON null, which fails the array
// test, so absent and malformed values get the same message naming `what`.
Vec2 point(const json& j, const char* what) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        throw BadTable{std::string(what) + " must be [x, y]"};
    return {j[0].get<float>(), j[1].get<float>()};
}

Color colour(const json& j, const char* what) {
    if (!j.is_array() || j.size() != 3)
        throw BadTable{std::string(what) + " must be [red, green, blue] from 0 to 255"};
    int c[3];
    for (int i = 0; i < 3; ++i) {
        // The integer test comes first because `get<int>` throws on a string or null. A value
        // written as 255.0 is a float to the parser and is refused.
        if (!j[i].is_number_integer() || j[i].get<int>() < 0 || j[i].get<int>() > 255)
            throw BadTable{std::string(what) + " must be [red, green, blue] from 0 to 255"};
        c[i] = j[i].get<int>();
    }
    return Color::rgb255(c[0], c[1], c[2]);
}

// Bounds one number, not the ball total: 15 rows of a triangle pass here and come to 120 balls,
// which `checkPlacement` then turns down.
int count(const json& group, const char* key) {
    const auto it = group.find(key);
    if (it == group.end() || !it->is_number_integer() || it->get<int>() < 1 ||
        it->get<int>() > kMaxRackBalls)
        throw BadTable{std::string("a rack group needs \"") + key + "\" from 1 to 15"};
    return it->get<int>();
}

/// Rows of balls behind `at` along `toward`: row k holds `widths[k]` balls, centred, the
/// rows `depth` apart.
void rowsOf(const std::vector<int>& widths, float depth, Vec2 at, Vec2 toward,
            std::vector<Vec2>& out) {
    // `toward` turned a quarter counter-clockwise. It is as long as `toward`, so `toward` must be
    // a unit vector for the spacing to come out right. A row of three lies at -1, 0 and +1
    // spacings across, a row of two at -0.5 and +0.5, which staggers neighbouring rows.
    const Vec2 across{-toward.y, toward.x};
    for (size_t k = 0; k < widths.size(); ++k)
        for (int j = 0; j < widths[k]; ++j)
            out.push_back(at + toward * (depth * float(k)) +
                          across * (kRackSpacing * (float(j) - float(widths[k] - 1) / 2)));
}

/// The `n` points of a packed (hexagonal) lattice nearest to `at`.
void clusterOf(int n, Vec2 at, std::vector<Vec2>& out) {
    std::vector<Vec2> lattice;
    const float rowStep = kRackSpacing * std::sqrt(3.f) / 2;
    // Nine rows of nine give 81 points round the origin, ample for the 15 that `count` allows. Odd
    // rows shift by half a spacing; `row % 2` is -1 for negative odd rows, which still counts as
    // true.
    for (int row = -4; row <= 4; ++row)
        for (int col = -4; col <= 4; ++col)
            lattice.push_back(
                {kRackSpacing * (float(col) + (row % 2 ? 0.5f : 0.f)), rowStep * float(row)});
    // Points at equal computed distance keep their lattice order, so which of them are picked does
    // not hang on the library's sort. With `n` = 7 the result is the centre and the six balls
    // touching it.
    std::stable_sort(lattice.begin(), lattice.end(),
                     [](Vec2 a, Vec2 b) { return length(a) < length(b); });
    for (int i = 0; i < n; ++i) out.push_back(at + lattice[size_t(i)]);
}

// Expands one group into points relative to the table's centre, in the order the balls are
// numbered. Throws `BadTable` for a bad value; a key of the wrong type, such as a number for
// "shape", throws the JSON library's own exception instead.
std::vector<Vec2> rackGroup(const json& group) {
    if (!group.is_object()) throw BadTable{"each rack group must be an object"};
    const std::string shape = group.value("shape", "");
    const Vec2 at = point(group.value("at", json()), "\"at\" of a rack group");
    Vec2 toward{1, 0};
    if (group.contains("toward")) toward = point(group["toward"], "\"toward\"");
    if (length(toward) < 1e-3f) throw BadTable{"\"toward\" must not be [0, 0]"};
    // Only the direction counts: [3, 4] becomes [0.6, 0.8]. The near-zero test above keeps this
    // from dividing by zero.
    toward = toward * (1 / length(toward));
    // With half a spacing sideways, this depth puts balls of neighbouring rows exactly one spacing
    // apart: 0.25 + 0.75 = 1.
    const float rowDepth = kRackSpacing * std::sqrt(3.f) / 2;

    std::vector<Vec2> out;
    if (shape == "triangle") {
        std::vector<int> widths;
        for (int k = 1; k <= count(group, "rows"); ++k) widths.push_back(k);
        rowsOf(widths, rowDepth, at, toward, out);
    } else if (shape == "diamond") {
        const int rows = count(group, "rows");
        std::vector<int> widths;
        for (int k = 1; k <= rows; ++k) widths.push_back(k);
        for (int k = rows - 1; k >= 1; --k) widths.push_back(k);
        rowsOf(widths, rowDepth, at, toward, out);
    } else if (shape == "rows") {
        const int columns = count(group, "columns");
        const float spacing = group.value("spacing", 1.f);
        if (spacing < 1.f || spacing > 4.f) throw BadTable{"\"spacing\" must be from 1 to 4"};
        // Equal rows are not staggered, so each ball stands straight behind another and needs at
        // least a full spacing. "spacing" stretches the gap between rows but not the gap within a
        // row.
        rowsOf(std::vector<int>(size_t(count(group, "rows")), columns), kRackSpacing * spacing, at,
               toward, out);
    } else if (shape == "cluster") {
        clusterOf(count(group, "count"), at, out);
    } else if (shape == "points") {
        const json& points = group.value("points", json());
        if (!points.is_array()) throw BadTable{"\"points\" must be a list of [x, y]"};
        for (const json& p : points) out.push_back(at + point(p, "each of \"points\""));
    } else {
        throw BadTable{"unknown rack shape \"" + shape +
                       "\" (triangle, diamond, rows, cluster or points)"};
    }
    return out;
}

/// A full triangle racked as players rack it: the 1 at the apex, the 8 in the middle of the
/// third row, solids and stripes mixed. `slots` lists the triangle's places row by row;
/// the result lists the places of balls 1 to 15.
std::vector<Vec2> racked(const std::vector<Vec2>& slots) {
    // Must stay a permutation of 1 to 15, or some ball would keep no place. Slot 4, the middle of
    // the third row, holds 8, so `balls[7]` takes `slots[4]`.
    constexpr int ballInSlot[kMaxRackBalls] = {1, 9, 2, 10, 8, 3, 11, 7, 14, 4, 5, 13, 15, 6, 12};
    std::vector<Vec2> balls(slots.size());
    for (size_t slot = 0; slot < slots.size(); ++slot)
        balls[size_t(ballInSlot[slot] - 1)] = slots[slot];
    return balls;
}

/// Checks that the balls fit the table and each other; names the first fault.
void checkPlacement(const TableLayout& t) {
    if (t.rack.empty()) throw BadTable{"the rack holds no ball"};
    if (t.rack.size() > size_t(kMaxRackBalls)) throw BadTable{"the rack holds more than 15 balls"};
    auto inside = [&](Vec2 p) {
        // Allows for float rounding, so a ball set exactly on the edge of the area passes; the
        // overlap test below has the same allowance for touching balls.
        constexpr float slack = 1e-4f;
        return p.x >= t.xMin - slack && p.x <= t.xMax + slack && p.y >= t.yMin - slack &&
               p.y <= t.yMax + slack;
    };
    if (!inside(t.cueBall)) throw BadTable{"the cue ball lies outside the playing area"};
    for (size_t i = 0; i < t.rack.size(); ++i) {
        const std::string ball = "ball " + std::to_string(i + 1);
        if (!inside(t.rack[i])) throw BadTable{ball + " lies outside the playing area"};
        if (distance(t.rack[i], t.cueBall) < kCueBallClearance)
            throw BadTable{ball + " is too close to the cue ball"};
        for (size_t j = 0; j < i; ++j)
            if (distance(t.rack[i], t.rack[j]) < 2 * kBallRadius - 1e-4f)
                throw BadTable{ball + " overlaps ball " + std::to_string(j + 1)};
    }
}

// Fills in the playing area alone. A number without limits of its own gets the tutorial table's,
// which therefore must exist.
TableLayout areaOf(int number) {
    TableLayout t;
    const auto limits = placementLimits(number);
    const PlacementLimits l = limits ? *limits : *placementLimits(kTutorialTableArea);
    t.xMin = l.xMin;
    t.xMax = l.xMax;
    t.yMin = l.yMin;
    t.yMax = l.yMax;
    return t;
}

/// A triangle rack on the far half of the long axis, the cue ball on the near half; as many
/// rows as fit.
TableLayout builtIn(TableLayout t) {
    const bool tall = t.height() > t.width();
    const Vec2 toward = tall ? Vec2{0, 1} : Vec2{1, 0};
    const float half = (tall ? t.height() : t.width()) / 2;
    t.name = "built-in";
    t.cueBall = t.centre() + toward * (-half / 2);
    for (int rows = 5; rows >= 1; --rows) {
        const float depth = kRackSpacing * std::sqrt(3.f) / 2 * float(rows - 1);
        json group = {{"shape", "triangle"},
                      {"rows", rows},
                      {"at", {0, 0}},
                      {"toward", {toward.x, toward.y}}};
        // Puts the apex halfway to the far end, or nearer the centre if the last row would
        // overrun. With `half` 2 and `depth` 1.2 it sits at 0.8, not 1, and the last row ends at
        // 2.
        const Vec2 apex = t.centre() + toward * (std::min(half / 2, half - depth));
        t.rack.clear();
        for (Vec2 p : rackGroup(group)) t.rack.push_back(p + apex);
        // A failed check is not an error here: the loop goes on with one row fewer.
        try {
            checkPlacement(t);
            return t;
        } catch (const BadTable&) {
        }
    }
    t.rack = {t.centre() + toward * (half / 2)};
    return t;
}

TableLayout load(const std::string& path, int areaNumber) {
    const TableLayout area = areaOf(areaNumber);
    const auto text = engine::Resources::LoadText(path);
    // Stands when there is no text; otherwise `parseTable` replaces it on each of its failures.
    std::string error = "the file is missing";
    if (text)
        if (auto table = parseTable(*text, area, error)) return *table;
    engine::Log::print("Table ", path, ": ", error, "; playing a plain triangle instead");
    return builtIn(area);
}

}  // namespace

std::optional<TableLayout> parseTable(const std::string& text, TableLayout area,
                                      std::string& error) {
    // With exceptions turned off, broken text yields a discarded value, tested below, rather than
    // a throw.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    try {
        if (!j.is_object()) throw BadTable{"the file must hold one JSON object"};
        // Works on a copy of `area`, so colours the text leaves out keep the values they had
        // there.
        TableLayout t = area;
        t.rack.clear();
        t.name = j.value("name", "");
        if (j.contains("felt")) t.felt = colour(j["felt"], "\"felt\"");
        if (j.contains("wood")) t.wood = colour(j["wood"], "\"wood\"");
        t.cueBall = area.centre() + point(j.value("cueBall", json()), "\"cueBall\"");
        const json& rack = j.value("rack", json());
        if (!rack.is_array()) throw BadTable{"\"rack\" must be a list of groups"};
        for (const json& group : rack)
            for (Vec2 p : rackGroup(group)) t.rack.push_back(area.centre() + p);
        // `racked` needs all 15 slots, apex first, which a single five-row triangle supplies.
        // Other racks number their balls in the order the groups list them.
        if (t.rack.size() == size_t(kMaxRackBalls) && rack.size() == 1 &&
            rack[0].value("shape", "") == "triangle")
            t.rack = racked(t.rack);
        checkPlacement(t);
        return t;
    } catch (const BadTable& bad) {
        error = bad.why;
    } catch (const json::exception& e) {
        error = e.what();
    }
    return std::nullopt;
}

TableLayout loadTable(int number) {
    // Checked before `load`, so a number out of range does not become part of a path.
    if (number < 0 || number >= kTableCount) {
        engine::Log::print("Table ", number, ": there are tables 0 to ", kTableCount - 1,
                           "; playing a plain triangle on table 0's size instead");
        return builtIn(areaOf(kTutorialTableArea));
    }
    return load("tables/table" + std::to_string(number), number);
}

TableLayout loadTutorialTable() { return load("tables/tutorial", kTutorialTableArea); }
