#pragma once

// The arithmetic of an orthographic pane's grid: how much the grid step is widened so that
// no more than about ten lines cross the pane, and where each line falls on screen.

#include <vector>

namespace view {

struct GridLine {
    int nScreen;    // x of a vertical line, y of a horizontal one
    int nValue;     // the world value shown as its label
    bool bLabelled; // the value holds in a label: a 32-bit integer, as a level's positions
};

// The factor (1, 2, 4, ...) the steps are multiplied by so that neither axis has more than
// ten of them across a pane showing w by h world units. A step of zero or less, or a span
// that is not a finite number, gives 0: no grid can be drawn.
float GridFactor(float w, float h, float spacingX, float spacingY);

// The lines of one axis: world values k x step for k from trunc(a1 / step) to trunc(a2 / step)
// (either way round), each placed at trunc((v - a1) x (hi - lo) / (a2 - a1)) + lo. Empty when
// the step is not positive or the span is zero. A line too far off the pane for an int to place
// is left out; a line whose value no 32-bit integer holds is drawn without a label (its value
// would read as some other number), and its nValue is 0.
std::vector<GridLine> GridLines(float a1, float a2, float step, int lo, int hi);

// The world axes (0 x, 1 y, 2 z) running across and down an orthographic pane: x and y for
// Front and Rear, z and y for Left and Right, x and z for Top and Bottom.
struct GridAxes {
    int nHorizontal;
    int nVertical;
};
GridAxes GridAxesOf(int projection);

// A box on screen, right and bottom one past the last pixel.
struct LabelBox {
    int left, top, right, bottom;
};

// The baseline of the labels along one edge of a pane: 10 pixels in from the edge, or the
// font's ascent when that is more, so that a label of any font stands whole inside the pane.
int GridLabelBaseline(int edge, int ascent);

// Whether a grid label in `label` may be drawn: whole inside the pane (so no label is shown
// cut at its edge) and clear, by `gap` pixels, of the pane's own texts (its title, the current
// module), which it would otherwise write over.
bool GridLabelFits(const LabelBox& label, const LabelBox& pane, const std::vector<LabelBox>& reserved,
                   int gap);

} // namespace view
