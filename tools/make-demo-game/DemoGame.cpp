/*
 * Builds the demo game folder: the textures are drawn procedurally, encoded as RIM files and
 * packed into one archive per texture folder; the sounds are synthesised as WAV files; and the
 * levels are written last, because they read the textures and sounds already in the folder. A
 * FolderRecord is built first and is asked before each write through mayWrite(), then told
 * afterwards through wrote(), so the marker saved at the end holds the digest of each file as this
 * tool left it. Files through writeDemoGame go through a FolderWriter that refuses symbolic links
 * and stages each file before publishing it into place.
 */
#include "DemoGame.h"

#include "FolderWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <packwell/Packwell.h>
#include <platform/ByteWriter.h>
#include <platform/Profile.h>
#include <sstream>
#include <stdexcept>

namespace demo {

namespace fs = std::filesystem;

// Built once, on the first call, and returned by reference for the rest of the run. The generator
// and the checks of the result therefore see the same list.
const std::vector<TextureInfo>& demoTextures() {
    static const std::vector<TextureInfo> textures = {
        {"walls\\brick.rim", 128, 128, false},  {"walls\\concrete.rim", 128, 128, false},
        {"floors\\tiles.rim", 128, 128, false}, {"floors\\planks.rim", 256, 256, false},
        {"metal\\plate.rim", 128, 128, false},  {"metal\\grating.rim", 64, 64, true},
        {"glass\\window.rim", 64, 64, true},    {"anim\\water1.rim", 64, 64, false},
        {"anim\\water2.rim", 64, 64, false},    {"anim\\water3.rim", 64, 64, false},
        {"anim\\water4.rim", 64, 64, false},
    };
    return textures;
}

const std::vector<SoundInfo>& demoSounds() {
    static const std::vector<SoundInfo> sounds = {
        {"sound\\demo\\hum.wav", 2.0},
        {"sound\\demo\\drip.wav", 0.6},
        {"sound\\demo\\machine.wav", 2.0},
    };
    return sounds;
}

// Each folder is taken from the text before the first backslash. Folders are kept in order of
// first appearance, so the demo list yields walls, floors, metal, glass, anim.
std::vector<std::string> textureFolders() {
    std::vector<std::string> folders;
    for (const auto& t : demoTextures()) {
        const std::string folder = t.name.substr(0, t.name.find('\\'));
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

namespace {

// Channel values in 0..255 before rounding; put() clamps anything outside that range.
struct Rgb {
    double r, g, b;
};

// A colour ramp of a few fixed steps, so that a texture keeps to a palette of at most 256 entries
// (the game's textures are 8-bit) however much shading it carries.
struct Ramp {
    Rgb dark, light;
    // The number of distinct colours shade() can produce along the ramp, counting both ends.
    int steps = 32;
};

// Xor-shift and multiply steps on 32 bits, so nearby inputs give unrelated outputs; callers use it
// for repeatable per-cell randomness.
std::uint32_t hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Mixes the coordinates and a hashed seed into one value, then divides by 2^32-1, so the result
// lies in 0..1 inclusive and is the same on every run for the same inputs.
double random01(int x, int y, std::uint32_t seed) {
    return hash(static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                hash(seed)) /
           4294967295.0;
}

// Smooth value noise that tiles with the picture: the lattice wraps every `period` cells.
double valueNoise(double x, double y, int cell, int size, std::uint32_t seed) {
    // For example, size 128 and cell 32 give period 4: lattice column 4 wraps to column 0, so the
    // right edge of the picture matches the left one.
    const int period = std::max(1, size / cell);
    const double fx = x / cell, fy = y / cell;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const double tx = fx - x0, ty = fy - y0;
    // The double modulo keeps negative lattice indices in 0..period-1.
    auto at = [&](int ix, int iy) {
        return random01(((ix % period) + period) % period, ((iy % period) + period) % period, seed);
    };
    // Smoothstep easing, so the gradient is zero at each lattice point and no creases show between
    // cells.
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double sx = smooth(tx), sy = smooth(ty);
    const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// A few octaves of value noise, 0..1.
double fractal(double x, double y, int size, std::uint32_t seed, int cell = 32) {
    double sum = 0, weight = 0, amplitude = 1;
    // With the default cell of 32, the octaves use cells 32, 16, 8, 4 and 2 with amplitudes 1 down
    // to 1/16. Dividing by their total weight of 1.9375 brings the result back into 0..1. Each
    // octave gets its own seed, seed + c.
    for (int c = cell; c >= 2; c /= 2) {
        sum += amplitude * valueNoise(x, y, c, size, seed + c);
        weight += amplitude;
        amplitude *= 0.5;
    }
    return sum / weight;
}

class Canvas {
public:
    // Row-major RGB storage, three bytes per pixel, zero-filled (black) until drawn.
    Canvas(unsigned w, unsigned h) : m_picture{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)} {}
    unsigned width() const { return m_picture.width; }
    unsigned height() const { return m_picture.height; }

    void shade(unsigned x, unsigned y, const Ramp& ramp, double t) {
        t = std::clamp(t, 0.0, 1.0);
        // Quantises t to one of ramp.steps levels, which bounds the palette. For example, steps 32
        // and t 0.5 give round(15.5) = 16, so the step is 16/31.
        const double step = std::round(t * (ramp.steps - 1)) / (ramp.steps - 1);
        put(x, y,
            {ramp.dark.r + (ramp.light.r - ramp.dark.r) * step,
             ramp.dark.g + (ramp.light.g - ramp.dark.g) * step,
             ramp.dark.b + (ramp.light.b - ramp.dark.b) * step});
    }
    void put(unsigned x, unsigned y, Rgb c) {
        // No bounds check: x and y must lie inside the picture.
        std::uint8_t* p = &m_picture.rgb[(std::size_t(y) * m_picture.width + x) * 3];
        p[0] = static_cast<std::uint8_t>(std::clamp(std::lround(c.r), 0L, 255L));
        p[1] = static_cast<std::uint8_t>(std::clamp(std::lround(c.g), 0L, 255L));
        p[2] = static_cast<std::uint8_t>(std::clamp(std::lround(c.b), 0L, 255L));
    }
    // Per the header's 0x00BBGGRR layout, the low byte of kTransparentColour is red, the next byte
    // green and the third blue.
    void putTransparent(unsigned x, unsigned y) {
        put(x, y,
            {double(kTransparentColour & 0xFF), double((kTransparentColour >> 8) & 0xFF),
             double((kTransparentColour >> 16) & 0xFF)});
    }
    // Moves the picture out, leaving the canvas empty, so it is called once, at the end of each
    // draw function.
    Picture take() { return std::move(m_picture); }

private:
    Picture m_picture;
};

// Red-brown bricks in running bond with grey mortar; each brick has its own tint.
Picture drawBrick(unsigned w, unsigned h) {
    Canvas c(w, h);
    const Ramp brick{{70, 28, 20}, {190, 92, 64}, 48};
    const Ramp mortar{{90, 88, 84}, {170, 166, 158}, 16};
    // For 128 x 128 this gives brick rows 16 high, bricks 32 wide and 2-pixel joints.
    const unsigned rowH = h / 8, brickW = w / 4, joint = 2;
    for (unsigned y = 0; y < h; ++y) {
        const unsigned row = y / rowH, inRowY = y % rowH;
        // Odd rows shift by half a brick, 16 pixels at width 128. Wrapping bx modulo w keeps the
        // pattern tiling.
        const unsigned offset = (row % 2) ? brickW / 2 : 0;
        for (unsigned x = 0; x < w; ++x) {
            const unsigned bx = (x + offset) % w;
            const unsigned column = bx / brickW, inBrickX = bx % brickW;
            const double grain = fractal(x, y, w, 11, 16);
            // The first two rows of each course and the first two columns of each brick are
            // mortar.
            if (inRowY < joint || inBrickX < joint) {
                c.shade(x, y, mortar, 0.3 + 0.5 * grain);
                continue;
            }
            // Keyed by brick column and row, so every pixel of one brick shares the same tint.
            const double tint = random01(int(column), int(row), 5);
            double t = 0.25 + 0.35 * tint + 0.35 * (grain - 0.5) + 0.15 * random01(int(x), int(y), 6);
            // A lit top edge and a shadowed bottom edge give the bricks some depth.
            if (inRowY == joint)
                t += 0.2;
            if (inRowY == rowH - 1)
                t -= 0.2;
            c.shade(x, y, brick, t);
        }
    }
    return c.take();
}

// Weathered concrete panels with a seam every half picture and a few stains.
Picture drawConcrete(unsigned w, unsigned h) {
    Canvas c(w, h);
    const Ramp concrete{{78, 78, 76}, {176, 174, 168}, 64};
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            double t =
                0.55 + 0.4 * (fractal(x, y, w, 21) - 0.5) + 0.12 * (random01(int(x), int(y), 22) - 0.5);
            // Stains only darken, and only where the coarse noise rises above 0.6, by up to 0.14.
            t -= 0.35 * std::max(0.0, fractal(x, y, w, 23, 64) - 0.6);
            // For width 128, the seams fall at x = 0 and x = 64. The pixel after each seam is
            // brightened to give it an edge.
            if (x % (w / 2) == 0 || y % (h / 2) == 0)
                t = 0.12;
            else if (x % (w / 2) == 1 || y % (h / 2) == 1)
                t += 0.15;
            c.shade(x, y, concrete, t);
        }
    return c.take();
}

// Glazed floor tiles in two alternating shades with dark grout.
Picture drawTiles(unsigned w, unsigned h) {
    Canvas c(w, h);
    const Ramp light{{150, 146, 132}, {236, 232, 214}, 40};
    const Ramp dark{{40, 62, 88}, {92, 126, 160}, 40};
    const Ramp grout{{30, 30, 30}, {80, 78, 74}, 8};
    // At width 128, each tile is 32 pixels. The grout is the single pixel row and column at ix or
    // iy = 0.
    const unsigned tile = w / 4;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const unsigned tx = x / tile, ty = y / tile, ix = x % tile, iy = y % tile;
            if (ix == 0 || iy == 0) {
                c.shade(x, y, grout, random01(int(x), int(y), 31));
                continue;
            }
            // A soft highlight across each tile, as from a ceiling light.
            const double glaze = 0.15 * (1.0 - (double(ix) + iy) / (2.0 * tile));
            const double t = 0.6 + glaze + 0.25 * (fractal(x, y, w, 32, 16) - 0.5);
            c.shade(x, y, (tx + ty) % 2 ? dark : light, t);
        }
    return c.take();
}

// Wooden floor boards with grain lines, staggered joints and nail heads.
Picture drawPlanks(unsigned w, unsigned h) {
    Canvas c(w, h);
    const Ramp wood{{62, 38, 20}, {178, 126, 76}, 64};
    // At 256 x 256, boards are 32 wide and 128 long.
    const unsigned boardW = w / 8, boardL = h / 2;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const unsigned board = x / boardW, ix = x % boardW;
            // Each board's joints are shifted by a hashed multiple of a quarter board length, 0 to
            // 96 at this size, so joints do not line up across boards.
            const unsigned shift = (hash(board + 40) % 4) * (boardL / 4);
            // Taken modulo h, so a board running off the bottom continues at the top and the
            // texture tiles vertically.
            const unsigned along = (y + shift) % h, segment = along / boardL, iy = along % boardL;
            const double tone = random01(int(board), int(segment), 41);
            const double grainWave = std::sin((ix + 6 * fractal(x, y, w, 42, 32)) * 1.3 +
                                              random01(int(board), int(segment), 43) * 6.0);
            double t = 0.35 + 0.3 * tone + 0.1 * grainWave + 0.15 * (fractal(x, y * 0.25, w, 44, 8) - 0.5);
            if (ix == 0 || iy == 0)
                t = 0.02;
            else if (ix == boardW - 1)
                t -= 0.15;
            // Nail heads sit 6 pixels from each end of a board segment and 4 pixels in from each
            // side.
            if ((iy == 6 || iy == boardL - 6) && (ix == 4 || ix == boardW - 5))
                t = 0.9; // nail heads
            c.shade(x, y, wood, t);
        }
    return c.take();
}

// A brushed steel plate with a bevelled border and a rivet in each corner.
Picture drawPlate(unsigned w, unsigned h) {
    Canvas c(w, h);
    const Ramp steel{{52, 58, 66}, {196, 204, 212}, 96};
    // At width 128, the rivet radius is about 5.3 and the rivets are centred 12.8 pixels in from
    // each edge.
    const double rivetR = w / 24.0, inset = w / 10.0;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            double t = 0.5 + 0.1 * (valueNoise(x * 0.1, y * 3, 2, w, 51) - 0.5) +
                       0.08 * (random01(int(x / 2), int(y), 52) - 0.5) + 0.08 * (fractal(x, y, w, 53) - 0.5);
            const unsigned edge = std::min({x, y, w - 1 - x, h - 1 - y});
            // The top and left bands are lit, except where they come within 3 pixels of the right
            // or bottom edge; those corners stay dark with the rest of the bevel.
            if (edge < 3)
                t = (x < 3 || y < 3) && x + 3 < w && y + 3 < h ? 0.85 : 0.15; // bevel: lit top left
            for (const double cx : {inset, w - 1 - inset})
                for (const double cy : {inset, h - 1 - inset}) {
                    const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
                    // -(dx+dy) is positive toward the upper left, so each rivet is lit from the
                    // top left like the bevel. A one-pixel dark ring surrounds it.
                    if (d <= rivetR)
                        t = 0.55 + 0.4 * (-(dx + dy) / (2 * rivetR));
                    else if (d <= rivetR + 1)
                        t = 0.1;
                }
            c.shade(x, y, steel, t);
        }
    return c.take();
}

// A floor grating: crossed steel bars; the holes are the transparent colour.
Picture drawGrating(unsigned w, unsigned h) {
    Canvas c(w, h);
    const Ramp steel{{40, 44, 48}, {170, 174, 178}, 32};
    // At width 64, cells are 8 pixels and bars 2 wide, which leaves a 6 x 6 hole per cell.
    const unsigned pitch = w / 8, bar = 2;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const unsigned ix = x % pitch, iy = y % pitch;
            if (ix >= bar && iy >= bar) {
                c.putTransparent(x, y);
                continue;
            }
            // The first pixel of each bar is brighter than the second.
            const double t = (ix == 0 || iy == 0 ? 0.75 : 0.45) + 0.2 * (fractal(x, y, w, 61, 16) - 0.5);
            c.shade(x, y, steel, t);
        }
    return c.take();
}

// A window: a dark frame with a cross bar around four panes. The panes are the transparent
// colour, but for a few pale streaks of reflection that make them read as glass.
Picture drawWindow(unsigned w, unsigned h) {
    Canvas c(w, h);
    const Ramp frame{{30, 34, 38}, {120, 126, 132}, 24};
    const Ramp sheen{{150, 190, 200}, {230, 246, 250}, 16};
    // At width 64: a 4-pixel border, and a cross bar 4 pixels wide centred on the middle.
    const unsigned border = w / 16, mullion = w / 32;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const bool onFrame = x < border || y < border || x >= w - border || y >= h - border ||
                                 (x >= w / 2 - mullion && x < w / 2 + mullion) ||
                                 (y >= h / 2 - mullion && y < h / 2 + mullion);
            if (onFrame) {
                c.shade(x, y, frame, 0.5 + 0.3 * (fractal(x, y, w, 71, 8) - 0.5));
                continue;
            }
            // Diagonal streaks of reflected light.
            const int d = int(x + y) % int(w / 2);
            if (d >= 4 && d < 6)
                c.shade(x, y, sheen, 0.9);
            else if (d >= 8 && d < 9)
                c.shade(x, y, sheen, 0.4);
            else
                c.putTransparent(x, y);
        }
    return c.take();
}

// Rippling water; the four frames shift the ripples a quarter wave each, so that they loop.
Picture drawWater(unsigned w, unsigned h, int frame) {
    Canvas c(w, h);
    const Ramp water{{10, 40, 80}, {120, 190, 230}, 64};
    const double phase = frame * std::numbers::pi / 2;
    // The wave counts across the picture (2, 3 and 2) are whole numbers, so each frame tiles. A
    // phase step of pi/2 per frame means four frames return to the start.
    const double k = 2 * std::numbers::pi / w;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const double ripple = std::sin(k * 2 * (x + y) + phase) * 0.5 +
                                  std::sin(k * 3 * x - phase) * 0.3 + std::sin(k * 2 * y + 2 * phase) * 0.2;
            const double t = 0.45 + 0.25 * ripple + 0.2 * (fractal(x, y, w, 81, 16) - 0.5);
            c.shade(x, y, water, t);
        }
    return c.take();
}

// Game paths use backslashes. For example, "sound\demo\hum.wav" becomes folder/sound/demo/hum.wav.
fs::path nativePath(const fs::path& folder, const std::string& gamePath) {
    std::string native = gamePath;
    std::replace(native.begin(), native.end(), '\\', '/');
    return folder / native;
}

// Formats Packwell's last error as its code followed by its text, for the exception messages
// below.
std::string packwellError() {
    PACKWELLERRORINFO info{};
    GetLastErrorInfo(&info);
    return std::to_string(info.dwCode) + " " + info.szText;
}

// Written byte for byte as the executable. The FolderRecord constructor also compares an existing
// executable with this text to recognise a folder made by this tool without a marker.
const char kStandIn[] =
    "#!/bin/sh\n"
    "# A stand-in for the game's executable, written by make-demo-game so that the\n"
    "# editor and its libraries recognise this folder as a game folder.\n"
    "echo \"This is the demo game folder's stand-in for the game; there is no game to run.\"\n";

} // namespace

Picture drawTexture(const TextureInfo& texture) {
    const std::string& n = texture.name;
    const unsigned w = texture.width, h = texture.height;
    if (n == "walls\\brick.rim")
        return drawBrick(w, h);
    if (n == "walls\\concrete.rim")
        return drawConcrete(w, h);
    if (n == "floors\\tiles.rim")
        return drawTiles(w, h);
    if (n == "floors\\planks.rim")
        return drawPlanks(w, h);
    if (n == "metal\\plate.rim")
        return drawPlate(w, h);
    if (n == "metal\\grating.rim")
        return drawGrating(w, h);
    if (n == "glass\\window.rim")
        return drawWindow(w, h);
    // "anim\water" is ten characters long, so n[10] is the frame digit. For example,
    // "anim\water3.rim" gives frame 2.
    if (n.starts_with("anim\\water"))
        return drawWater(w, h, n[10] - '1');
    // Names from demoTextures() all match a branch above; any other name is rejected here.
    throw std::runtime_error("no drawing for texture " + n);
}

std::vector<std::uint8_t> encodeRim(const Picture& picture, bool transparent) {
    RIMFILEINFO info{};
    info.dwSize = sizeof(RIMFILEINFO);
    info.images[0].dwWidth = picture.width;
    info.images[0].dwHeight = picture.height;
    info.images[0].dwPlanes = 3; // RGB triplets
    // When masked, pixels of kTransparentColour are see-through, which is the colour
    // Canvas::putTransparent writes.
    info.images[0].bMasked = transparent ? 1 : 0;
    info.images[0].dwTransparentColor = transparent ? kTransparentColour : 0;
    HRIM rim = CreateRIM(&info, picture.rgb.data(), static_cast<DWORD>(picture.rgb.size()));
    // Both a null handle and INVALID_HRIM count as failure.
    if (!rim || rim == INVALID_HRIM)
        throw std::runtime_error("CreateRIM failed: " + packwellError());
    DWORD size = 0;
    void* bytes = CompressRIM(rim, &size);
    // Closed before the result is checked, so the handle is released whether or not compression
    // succeeded.
    CloseRIMHandle(rim);
    if (!bytes)
        throw std::runtime_error("CompressRIM failed: " + packwellError());
    std::vector<std::uint8_t> out(static_cast<std::uint8_t*>(bytes),
                                  static_cast<std::uint8_t*>(bytes) + size);
    // The compressed buffer belongs to Packwell; it is copied into the vector first, then handed
    // back.
    ReleaseMemory(bytes);
    return out;
}

std::vector<std::int16_t> synthesiseSound(const SoundInfo& sound) {
    // For example, 2.0 s at 22050 Hz is 44100 samples.
    const std::size_t count = static_cast<std::size_t>(sound.seconds * kSampleRate);
    std::vector<std::int16_t> samples(count);
    const double rate = kSampleRate, tau = 2 * std::numbers::pi;
    // A fixed-seed linear congruential generator, so the hiss is the same in every run. The top 24
    // bits are mapped to -1..1.
    std::uint32_t noiseState = 12345;
    auto noise = [&] {
        noiseState = noiseState * 1664525u + 1013904223u;
        return (noiseState >> 8) / double(1u << 24) * 2 - 1;
    };
    double filtered = 0;
    // The text after the last backslash; with no backslash, rfind gives npos and npos + 1 wraps to
    // 0, so the whole path is used. An unmatched name leaves every sample at 0, silence.
    const std::string name = sound.path.substr(sound.path.rfind('\\') + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = i / rate;
        double v = 0;
        if (name == "hum.wav") {
            // Mains hum: 50 Hz and its harmonics, a slow swell; whole cycles in the file so it loops.
            const double swell = 0.85 + 0.15 * std::sin(tau * 0.5 * t);
            v = swell * (0.5 * std::sin(tau * 50 * t) + 0.25 * std::sin(tau * 100 * t) +
                         0.12 * std::sin(tau * 150 * t) + 0.05 * std::sin(tau * 250 * t));
        } else if (name == "drip.wav") {
            // A drop: a short rising "plink" that dies away, and a faint echo of it.
            auto plink = [&](double s) {
                if (s < 0)
                    return 0.0;
                // Starts at 900 Hz and rises toward 2300 Hz within a few hundredths of a second.
                const double f = 900 + 1400 * (1 - std::exp(-s * 40));
                return std::sin(tau * f * s) * std::exp(-s * 18);
            };
            // Negative arguments return 0, so the drop starts at 10 ms and the echo at 190 ms.
            v = 0.8 * plink(t - 0.01) + 0.25 * plink(t - 0.19);
        } else if (name == "machine.wav") {
            // A machine: a motor tone, a piston thump four times a second and a hiss on every
            // other beat; 2 s hold eight whole beats so the loop is seamless.
            const double beat = std::fmod(t * 4, 1.0) / 4;
            // beat is the time in seconds since the last quarter-second mark, 0 to 0.25; the thump
            // decays over that span.
            const double thump = std::sin(tau * 60 * beat) * std::exp(-beat * 30);
            // A one-pole low-pass over the noise softens the hiss. It is updated on every sample
            // so the filter stays continuous while the hiss is gated off.
            filtered += 0.15 * (noise() - filtered);
            const double hissBeat = std::fmod(t * 2, 1.0) / 2;
            // hissBeat counts seconds since the last half-second mark. The gate is open from 0.25
            // to 0.4 s, during the second beat of each pair. For example, t = 0.8 gives 0.3, so
            // the hiss is on.
            const double hiss = filtered * (hissBeat > 0.25 && hissBeat < 0.4 ? 1.0 : 0.0);
            v = 0.3 * std::sin(tau * 110 * t) + 0.1 * std::sin(tau * 220 * t) + 0.5 * thump + 0.6 * hiss;
        }
        // Scaled to 20000 rather than 32767, which leaves headroom below full scale.
        samples[i] = static_cast<std::int16_t>(std::clamp(v, -1.0, 1.0) * 20000);
    }
    return samples;
}

std::vector<std::uint8_t> encodeWave(const std::vector<std::int16_t>& samples, unsigned rate) {
    // Two bytes per mono 16-bit sample. For example, 44100 samples give 88200 data bytes and a
    // 88244-byte file.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    platform::ByteWriter w(44 + dataBytes);
    w.string("RIFF");
    // The RIFF size counts everything after these first 8 bytes: the 36 header bytes that follow
    // plus the data.
    w.u32le(36 + dataBytes);
    w.string("WAVE");
    w.string("fmt ");
    w.u32le(16);
    w.u16le(1); // PCM
    w.u16le(1); // mono
    w.u32le(rate);
    // Byte rate and block align: two bytes per sample frame for 16-bit mono.
    w.u32le(rate * 2);
    w.u16le(2);
    w.u16le(16);
    w.string("data");
    w.u32le(dataBytes);
    // The cast keeps the two's-complement bits, so negative samples are stored correctly in
    // little-endian order.
    for (const std::int16_t s : samples)
        w.u16le(static_cast<std::uint16_t>(s));
    return w.take();
}

std::uint64_t fileDigest(const fs::path& file) {
    const std::optional<std::string> bytes = readFolderFile(file);
    // Missing or unreadable files digest to 0.
    if (!bytes)
        return 0;
    // FNV-1a over the bytes: enough to tell a changed file from the one written.
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : *bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ull;
    }
    return h;
}

// The record is taken, in order of preference, from the marker; from an empty or missing folder,
// which starts with nothing recorded; or from a folder recognised by its executable, with force
// allowing any folder.
FolderRecord::FolderRecord(fs::path folder, bool force) : m_folder(std::move(folder)), m_force(force) {
    std::error_code ec;
    // The record, and below the stand-in executable, are read as every file the tool writes is
    // checked: a link would be read from elsewhere (and, later, written there), a FIFO would
    // block the tool for ever.
    if (const std::optional<std::string> record = readFolderFile(m_folder / kMarkerName)) {
        std::istringstream in(*record);
        std::string line;
        std::getline(in, line); // the title line
        // Each line is a hex digest, a space, and the relative path. Splitting at the first space
        // keeps paths that contain spaces whole. Lines with no space are skipped.
        while (std::getline(in, line)) {
            const auto space = line.find(' ');
            if (space == std::string::npos)
                continue;
            m_files.emplace_back(line.substr(space + 1),
                                 std::strtoull(line.substr(0, space).c_str(), nullptr, 16));
        }
        return;
    }
    // A missing folder, or an empty one, is fresh: nothing recorded and nothing to protect.
    if (!fs::exists(m_folder, ec) || (fs::is_directory(m_folder, ec) && fs::is_empty(m_folder, ec)))
        return;
    if (!fs::is_directory(m_folder, ec))
        throw std::runtime_error(m_folder.string() + " is not a folder");
    // A folder of an earlier version has no marker but the stand-in executable; what it wrote
    // then is what was written within moments of that executable.
    const fs::path exe = m_folder / kExecutableName;
    // Only an executable identical to kStandIn marks the folder as one this tool made.
    if (readFolderFile(exe) != std::optional<std::string>(kStandIn)) {
        // With force, mayWrite() allows every file anyway, so no record is needed.
        if (force)
            return;
        throw std::runtime_error(m_folder.string() +
                                 " is not a demo game folder made by make-demo-game (it has no " +
                                 kMarkerName + " file); --force writes into it all the same");
    }
    const auto made = fs::last_write_time(exe, ec);
    for (const auto& entry : fs::recursive_directory_iterator(m_folder, ec)) {
        // Only regular files that are not links are considered.
        if (entry.symlink_status(ec).type() != fs::file_type::regular)
            continue;
        // Files written within two minutes of the executable count as this tool's. Their current
        // digests are recorded, so they may be overwritten later.
        if (fs::last_write_time(entry.path(), ec) <= made + std::chrono::minutes(2))
            wrote(entry.path());
    }
}

bool FolderRecord::mayWrite(const fs::path& file) {
    std::error_code ec;
    // With force, or when nothing is there, writing is always allowed.
    if (m_force || !fs::exists(file, ec))
        return true;
    // The generic form uses '/', matching how wrote() stores names, so the comparison is made on
    // equal terms.
    const std::string relative = fs::relative(file, m_folder, ec).generic_string();
    for (const auto& [name, digest] : m_files)
        if (name == relative && digest == fileDigest(file))
            return true;
    // The file exists with content other than what was recorded, or it was never recorded, so it
    // is left alone and reported through kept().
    m_kept.push_back(file);
    return false;
}

void FolderRecord::wrote(const fs::path& file) {
    std::error_code ec;
    const std::string relative = fs::relative(file, m_folder, ec).generic_string();
    // The digest is read back from disk after the write, so the record holds what the file
    // actually contains.
    const std::uint64_t digest = fileDigest(file);
    // Updates an existing entry, so writing a file twice leaves one line in the marker.
    for (auto& [name, value] : m_files)
        if (name == relative) {
            value = digest;
            return;
        }
    m_files.emplace_back(relative, digest);
}

void FolderRecord::save(FolderWriter& writer) const {
    std::ostringstream text;
    // The title line, which the constructor skips when it reads the marker back.
    text << "quillmere demo game folder: files written by make-demo-game and their digests\n";
    for (const auto& [name, digest] : m_files)
        text << std::hex << digest << ' ' << name << '\n';
    const std::string bytes = text.str();
    // Written through the writer, so the marker gets the same link checks and staging as every
    // other file.
    writer.write(m_folder / kMarkerName, bytes.data(), bytes.size());
}

std::vector<fs::path> writeDemoGame(const fs::path& folder, const Options& options) {
    std::error_code ec;
    // Built before anything is written: it may throw for a foreign folder, and in a folder without
    // a marker it reads the file times as they were before this run.
    FolderRecord record(folder, options.force);
    FolderWriter writer(folder);
    // Every file goes through the record: written when missing or as this tool left it. A link
    // in its place, or on the way to it, is refused before anything reads or writes through it.
    auto mayWrite = [&](const fs::path& path) {
        // The link check comes first, so mayWrite never reads through a link.
        writer.refuseLinks(path);
        return record.mayWrite(path);
    };
    auto write = [&](const fs::path& path, const void* data, std::size_t size, bool executable = false) {
        if (!mayWrite(path))
            return;
        writer.write(path, data, size, executable);
        record.wrote(path);
    };

    // The trailing NUL of the literal is left out, so the file matches kStandIn as the constructor
    // compares it.
    write(folder / kExecutableName, kStandIn, sizeof kStandIn - 1, true);

    // Textures: loose under "graphics" (the editor reads them there) and packed per folder into
    // "fastfile" (the texture studio browses them there), with the index naming the archives.
    const fs::path fastfile = folder / "fastfile";
    std::string index;
    for (const std::string& sub : textureFolders()) {
        const std::string archiveName = sub + ".ffl";
        const fs::path archivePath = fastfile / archiveName;
        // One index line per folder, for example "graphics\walls;walls.ffl".
        index += "graphics\\" + sub + ";" + archiveName + "\n";
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> rims;
        for (const TextureInfo& texture : demoTextures())
            if (texture.name.substr(0, texture.name.find('\\')) == sub) {
                // Each texture is encoded once. The same bytes are written loose and kept for the
                // archive, so both copies match.
                rims.emplace_back(texture.name, encodeRim(drawTexture(texture), texture.transparent));
                write(nativePath(folder / "graphics", texture.name), rims.back().second.data(),
                      rims.back().second.size());
            }
        // A changed archive is left in place, but its loose files above are still written when
        // allowed, and the index below still names it.
        if (!mayWrite(archivePath))
            continue;
        const fs::path staged = writer.staged(archivePath);
        // The archive is built at the staged path, so a failure leaves the published file
        // untouched.
        HFFL archive = CreateFFLFile(staged.c_str(), FALSE);
        if (!archive || archive == INVALID_HFFL)
            throw std::runtime_error("cannot create " + archivePath.string() + ": " + packwellError());
        bool added = true;
        for (const auto& [name, rim] : rims) {
            const std::string entry = "graphics\\" + name;
            // After the first failure, && skips the remaining additions; the failure is reported
            // after closing.
            added = added && AddData(archive, entry.c_str(), rim.data(), static_cast<DWORD>(rim.size())) == 1;
        }
        // Closed before the check, so the handle is released on both paths.
        if (CloseFFLFile(archive) != 1 || !added)
            throw std::runtime_error("cannot write " + archivePath.string() + ": " + packwellError());
        writer.publish(staged, archivePath);
        record.wrote(archivePath);
    }
    // Written after the loop, so it lists every texture folder.
    write(fastfile / "ffinfo.txt", index.data(), index.size());

    for (const SoundInfo& sound : demoSounds()) {
        const fs::path path = nativePath(folder, sound.path);
        const std::vector<std::uint8_t> wave = encodeWave(synthesiseSound(sound), kSampleRate);
        write(path, wave.data(), wave.size());
    }

    // The levels come after the textures and sounds because they read them from this folder.
    writeDemoLevels(folder, &record, &writer);
    // The marker goes through save(), which bypasses the write lambda, so its link check is done
    // here.
    writer.refuseLinks(folder / FolderRecord::kMarkerName);
    record.save(writer);

    if (options.registerFolder) {
        const platform::Profile profile(PACKWELL_REGISTRY_KEY, PACKWELL_PROFILE_NAME);
        // Stored as an absolute, normalised path, so the setting does not depend on the working
        // directory.
        const std::string absolute = fs::absolute(folder).lexically_normal().string();
        if (!profile.WriteProfileString("ZorFolder", "Current", absolute.c_str()))
            throw std::runtime_error("cannot record the game folder in the settings");
    }
    // The files left unwritten because they had changed since this tool last wrote them.
    return record.kept();
}

} // namespace demo
