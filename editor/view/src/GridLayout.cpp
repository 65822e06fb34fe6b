/*
 * Layout arithmetic for the grid of an orthographic pane. It picks the world axes a projection
 * shows and the power-of-two factor that keeps about ten lines per axis. It places each line on
 * screen with its whole-number label, and it tests whether a label's box fits in the pane clear of
 * other boxes. Callers take the factor first, then the lines at spacing times factor, then test
 * each label box before drawing it.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <view/GridLayout.h>

namespace view {

namespace {

// More lines than this on one axis cannot come from a sane factor; it only guards against
// spans so large that trunc() of them leaves the int range.
constexpr double kMaxLines = 64;

constexpr double kLowestInt = double(std::numeric_limits<int>::min());
constexpr double kHighestInt = double(std::numeric_limits<int>::max());

} // namespace

GridAxes GridAxesOf(int projection) {
    const bool sideways = projection == 2 || projection == 3;
    const bool flat = projection == 4 || projection == 5;
    return {sideways ? 2 : 0, flat ? 2 : 1};
}

float GridFactor(float w, float h, float spacingX, float spacingY) {
    if (!(spacingX > 0) || !(spacingY > 0) || !std::isfinite(w) || !std::isfinite(h))
        return 0;
    double nx = std::fabs(std::ceil(double(w) / spacingX));
    double ny = std::fabs(std::ceil(double(h) / spacingY));
    if (!std::isfinite(nx) || !std::isfinite(ny))
        return 0;
    double factor = 1.0;
    // Both counts are halved together, so one factor serves both axes. For example, w = 35000 at
    // spacing 1000 gives nx = 35, then 17.5, then 8.75, so the factor is 4.
    while (nx > 10 || ny > 10) {
        factor *= 2;
        nx *= 0.5;
        ny *= 0.5;
    }
    // A factor past float range means a span no pane can show lines of.
    return std::isfinite(float(factor)) ? float(factor) : 0.0f;
}

std::vector<GridLine> GridLines(float a1, float a2, float step, int lo, int hi) {
    std::vector<GridLine> lines;
    const double span = double(a2) - double(a1);
    if (!(step > 0) || span == 0 || !std::isfinite(span))
        return lines;
    // trunc rounds toward zero, so a line can lie just outside [a1, a2]. With a1 = 1500 and step
    // 1000, k starts at 1, so v = 1000 and the line is left of the pane.
    double first = std::trunc(double(a1) / step), last = std::trunc(double(a2) / step);
    if (first > last)
        std::swap(first, last);
    if (last - first > kMaxLines)
        return lines;
    for (double k = first; k <= last; k += 1) {
        const double v = k * step;
        // The mapping is linear from [a1, a2] to [lo, hi]. With a1 = -1500, a2 = 2500, step 1000
        // and lo..hi = 0..400, v = 0 lands at trunc(1500 * 400 / 4000) = 150.
        const double screen = std::trunc((v - a1) * double(hi - lo) / span) + lo;
        if (!(screen >= kLowestInt && screen <= kHighestInt))
            continue;
        const double value = std::trunc(v);
        const bool labelled = value >= kLowestInt && value <= kHighestInt;
        lines.push_back({int(screen), labelled ? int(value) : 0, labelled});
    }
    return lines;
}

int GridLabelBaseline(int edge, int ascent) {
    return edge + std::max(10, ascent);
}

bool GridLabelFits(const LabelBox& label, const LabelBox& pane, const std::vector<LabelBox>& reserved,
                   int gap) {
    if (label.left < pane.left || label.top < pane.top || label.right > pane.right ||
        label.bottom > pane.bottom)
        return false;
    // Each reserved box is widened by gap on all four sides, and touching edges count as clear.
    for (const LabelBox& r : reserved)
        if (label.left < r.right + gap && r.left - gap < label.right && label.top < r.bottom + gap &&
            r.top - gap < label.bottom)
            return false;
    return true;
}

} // namespace view
