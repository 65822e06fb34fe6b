/*
 * Chooses the eye point for drawing at a position. In an axis view it is one unit along that
 * view's axis from the position; otherwise it is the given eye, or the position itself when eye is
 * null.
 */
#include <scene/items/RenderFlags.h>

void EyeForView(const float position[3], std::uint32_t viewFlags, const float eye[3], float out[3]) {
    float axis[3] = {0, 0, 0};
    bool any = false;
    const struct {
        std::uint32_t flag;
        float v[3];
    } table[] = {{RF_VIEW_TOP, {0, -1, 0}},  {RF_VIEW_BOTTOM, {0, 1, 0}}, {RF_VIEW_LEFT, {-1, 0, 0}},
                 {RF_VIEW_RIGHT, {1, 0, 0}}, {RF_VIEW_FRONT, {0, 0, -1}}, {RF_VIEW_REAR, {0, 0, 1}}};
    // Rows are checked in order and a later match overrides an earlier one: with RF_VIEW_TOP and
    // RF_VIEW_REAR both set, the result is position + (0, 0, 1).
    for (const auto& row : table)
        if (viewFlags & row.flag) {
            axis[0] = row.v[0];
            axis[1] = row.v[1];
            axis[2] = row.v[2];
            any = true;
        }
    for (int i = 0; i < 3; ++i)
        out[i] = any ? position[i] + axis[i] : (eye ? eye[i] : position[i]);
}
