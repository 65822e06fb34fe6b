#pragma once

// Outlines an object draws twice. A level can hold polygons that lie exactly on one another
// (a mesh imported twice, a module merged onto itself, stacked copies): their outlines are the
// very same lines, and a wireframe pane need only draw the last of them (see
// LastEqualLineDecides).

#include <cstdint>
#include <platform/D3DTypes.h>
#include <platform/Direct3D.h>
#include <span>
#include <vector>

// For each polygon of an outline buffer (polygon i takes `counts[i]` vertices, one after the
// other): 1 when a later polygon's outline has the very same vertices, byte for byte, else
// 0. Empty when no outline is repeated, so that an object without repeats costs nothing.
std::vector<std::uint8_t> FindOutlinesRepeatedLater(std::span<const D3DVERTEX> vertices,
                                                    std::span<const std::uint32_t> counts);

// Whether, in the device's present state, a pixel that several identical opaque lines cover
// ends up as the last of them leaves it, so that the earlier copies can be left out without
// changing a pixel: true without blending, and with no depth test or one that lets an equal
// depth through (LESSEQUAL, GREATEREQUAL, EQUAL, ALWAYS, NEVER) or does not write depth.
bool LastEqualLineDecides(IDirect3DDevice7* device);
