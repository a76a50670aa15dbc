// What zk_4Shaping's sample pass needs of the five points, prepared once per processing
// call: the ends of the ranges and a table of the segments' formulas, in double.
#pragma once

#include <array>
#include <cstddef>

namespace shaping {

constexpr size_t kPoints = 5;
constexpr size_t kSegments = kPoints - 1;
constexpr size_t kLastSegment = kSegments - 1;
constexpr size_t kLastPoint = kPoints - 1;
// A signal value of 1.0 is 10 on the curve's axes.
constexpr double kCurveScale = 10.0;

// The formula table, indexed as the points in ascending order give it: the number of X1 to
// X4 at or below t, plus one where t is above X5. Entry 0 (below X1, or t NaN) and entries
// from kAboveLastPoint on (above X5) give t back unchanged; entry 1 + k is segment k's.
// Eight entries: one vector of doubles at the widest width, so every index is in range.
constexpr size_t kTableSize = 8;
constexpr size_t kUnshaped = 0;
constexpr size_t kAboveLastPoint = kPoints;

constexpr size_t segmentEntry(size_t k) { return 1 + k; }

// A formula, (t - start) / width x height + base, as four tables of its operands: every
// value in them is a float, widened.
struct Curve {
    std::array<double, kPoints> x;
    std::array<double, kTableSize> start;
    std::array<double, kTableSize> width;
    std::array<double, kTableSize> height;
    std::array<double, kTableSize> base;
    // X1 <= X2 <= ... <= X5 (none NaN): the ranges then neither overlap nor leave gaps
    // between X1 and X5, so at most one holds t and the table index above finds it.
    bool ascending;
};

// The curve of points x and y, whose segment widths dx and heights dy are already rounded
// to float.
inline Curve makeCurve(const std::array<float, kPoints>& x, const std::array<float, kPoints>& y,
                       const std::array<float, kSegments>& dx,
                       const std::array<float, kSegments>& dy) {
    Curve c;
    c.ascending = true;
    for (size_t k = 0; k < kPoints; ++k) {
        c.x[k] = x[k];
        if (k > 0 && !(x[k - 1] <= x[k])) {
            c.ascending = false;
        }
    }
    // t - 0.0, / 1, x 1 and + -0.0 each give their operand back, whatever t is.
    c.start.fill(0.0);
    c.width.fill(1.0);
    c.height.fill(1.0);
    c.base.fill(-0.0);
    for (size_t k = 0; k < kSegments; ++k) {
        const size_t e = segmentEntry(k);
        c.start[e] = x[k];
        c.width[e] = dx[k];
        c.height[e] = dy[k];
        c.base[e] = y[k];
    }
    // Only the last segment can be chosen at zero width (t equal to both its ends), where
    // its formula would give 0/0: the start of the segment stands in, so no NaN reaches the
    // output. t - start is +0.0 there, and +0.0 / 1 x -0.0 + Y4 is Y4 to the bit.
    if (dx[kLastSegment] == 0.0f) {
        const size_t e = segmentEntry(kLastSegment);
        c.width[e] = 1.0;
        c.height[e] = -0.0;
    }
    return c;
}

}  // namespace shaping
