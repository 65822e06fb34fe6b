// rimtool info FILE                       the images of a RIM file
// rimtool png FILE N OUT.png              image N (from 1) as a PNG
// rimtool create IN.png OUT.rim [RRGGBB]  a RIM of the picture; RRGGBB, or the pixels a PNG marks
//                                         fully transparent, become its transparent colour
// Failures print Packwell's error code and text and exit with 1.

#include <QBuffer>
#include <QImage>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <packwell/AtomicFile.h>
#include <packwell/Packwell.h>
#include <platform/RegularFile.h>
#include <string>
#include <tools/ImageFile.h>
#include <tools/OutputFile.h>
#include <tools/ToolCli.h>
#include <vector>

namespace {

// Wraps Packwell's RIM functions in three commands. info and png read the whole file into a
// Parsed, whose destructor closes the handle GetRIMFileInfo returned. Both check an image's header
// with headerReadable before trusting its record. png decodes pixels to packed RGB, copies them
// row by row into a QImage and encodes the PNG in memory. create goes the other way: it flattens a
// picture to RGB, replaces fully transparent pixels with the transparent colour, builds a handle
// from a single image record and compresses it. Every output is written beside its target and
// renamed into place, and main checks operands and the output path before any command runs.
const toolcli::Program kProgram{
    "rimtool", "usage: rimtool info FILE\n"
               "       rimtool png FILE N OUT.png\n"
               "       rimtool create IN.png OUT.rim [RRGGBB]\n"
               "Shows, exports or writes RIM images.\n"
               "  info    the images of a RIM file\n"
               "  png     image N (1 to 3) as a PNG picture\n"
               "  create  a RIM of the picture; RRGGBB (hexadecimal), or the pixels the picture marks\n"
               "          fully transparent, become its transparent colour\n"
               "  --help, --version\n"};

// Prints Packwell's last error code and text after the file and the action. When the code is 0 the
// text is not read and a placeholder is printed instead. It always returns 1, so callers can
// return its result as the exit code.
int fail(const char* file, const char* what) {
    PACKWELLERRORINFO info;
    const DWORD code = GetLastErrorInfo(&info);
    std::fprintf(stderr, "rimtool: %s: %s: error %u: %s\n", file, what, code,
                 code ? info.szText : "(no error code)");
    return 1;
}

// Keeps the bytes, the info record and the handle together, so every return from info or png
// closes the handle. The destructor body closes it before data is destroyed.
struct Parsed {
    std::string data;
    RIMFILEINFO info{};
    HRIM handle = nullptr;
    ~Parsed() {
        if (handle && handle != INVALID_HRIM)
            CloseRIMHandle(handle);
    }
};

bool parse(const char* path, Parsed& p) {
    if (const auto read = platform::readRegularFile(path, p.data); !read) {
        std::fprintf(stderr, "rimtool: %s\n", read.describe(path).c_str());
        return false;
    }
    // The size field is filled in before GetRIMFileInfo fills in the rest of the record.
    p.info.dwSize = sizeof p.info;
    p.handle = GetRIMFileInfo(p.data.data(), DWORD(p.data.size()), &p.info);
    if (!p.handle || p.handle == INVALID_HRIM) {
        fail(path, "reading");
        return false;
    }
    // A file damaged part of the way gives what comes before the damage: said, and used.
    PACKWELLERRORINFO error;
    // When the handle is valid, a nonzero last error marks a partly damaged file. It is printed as
    // a warning and parse still succeeds.
    if (const DWORD code = GetLastErrorInfo(&error))
        std::fprintf(stderr,
                     "rimtool: %s: damaged, only what comes before the damage is read: error %u: %s\n", path,
                     code, error.szText);
    return true;
}

// Whether image `n`'s header could be read whole. Packwell counts a picture whose header is cut
// short (its record then reads 0x0) but refuses to decode it with error 1010; a bitmap's size,
// asked for without a buffer, fails for that reason alone. On false the error is Packwell's.
bool headerReadable(HRIM handle, LONG n) {
    DWORD size = 0;
    // Only the size is asked for, so no buffer is needed, and the returned size is discarded.
    return DecompressRIM(handle, n, RIM_GET_BITMAP, nullptr, &size) != 0;
}

// Returns 0 only when every listed header is readable. A cut header prints an error and the loop
// goes on, so later images are still listed.
int info(const char* path) {
    Parsed p;
    if (!parse(path, p))
        return 1;
    std::printf("%s: %u bytes, %u image(s)\n", path, p.info.dwDataSize, p.info.dwImages);
    int result = 0;
    // The bound of three keeps i inside the info records even when dwImages counts more images.
    for (DWORD i = 0; i < p.info.dwImages && i < 3; ++i) {
        const RIMIMAGEINFO& im = p.info.images[i];
        if (!headerReadable(p.handle, LONG(i + 1))) {
            // Flushing stdout before fail writes to stderr keeps the lines in order when both
            // streams go to the same terminal or file.
            std::fflush(stdout);
            const std::string what = "image " + std::to_string(i + 1) + ": its header is cut short";
            result = fail(path, what.c_str());
            continue;
        }
        std::printf("image %u: %ux%u, %u planes, %u colours", i + 1, im.dwWidth, im.dwHeight, im.dwPlanes,
                    im.dwColors);
        if (im.bMasked)
            std::printf(", transparent %02X%02X%02X", im.dwTransparentColor & 0xFF,
                        (im.dwTransparentColor >> 8) & 0xFF, (im.dwTransparentColor >> 16) & 0xFF);
        if (im.bHasMaskPlane)
            std::printf(", mask plane");
        std::printf("\n");
    }
    return result;
}

int png(const char* path, LONG image, const char* out) {
    Parsed p;
    if (!parse(path, p))
        return 1;
    // The image's size comes from its info record, which the first three images have.
    if (image < 1 || image > 3) {
        std::fprintf(stderr, "rimtool: only the first three images can be written as PNG\n");
        return 1;
    }
    const DWORD width = p.info.images[image - 1].dwWidth;
    const DWORD height = p.info.images[image - 1].dwHeight;
    // Numbers past dwImages skip both checks and are left to DecompressRIM to refuse or decode;
    // the size check after decoding still applies to them.
    if (image <= LONG(p.info.dwImages) && !headerReadable(p.handle, image)) {
        const std::string what = "image " + std::to_string(image) + ": its header is cut short";
        return fail(path, what.c_str());
    }
    // A picture without pixels has nothing a PNG could hold: said so before it is decoded.
    if (image <= LONG(p.info.dwImages) && (width == 0 || height == 0)) {
        std::fprintf(stderr, "rimtool: %s: image %ld is %ux%u pixels: no picture to write\n", path, long(image),
                     width, height);
        return 1;
    }
    // Two calls are made. The first, without a buffer, sets size to the number of bytes the RGB
    // pixels need, and the second fills a buffer of exactly that size.
    DWORD size = 0;
    if (!DecompressRIM(p.handle, image, RIM_GET_RGB, nullptr, &size))
        return fail(path, "decoding");
    std::vector<std::uint8_t> rgb(size);
    if (!DecompressRIM(p.handle, image, RIM_GET_RGB, rgb.data(), &size))
        return fail(path, "decoding");
    // The decoded size must be exactly three bytes per pixel; for example, 4x2 needs 24 bytes. The
    // 64-bit product keeps large dimensions from wrapping. Zero dimensions are caught here for
    // images past dwImages.
    if (width == 0 || height == 0 || std::uint64_t(size) != std::uint64_t(width) * height * 3) {
        std::fprintf(stderr, "rimtool: %s: image %ld gave %u bytes of pixels for %ux%u: no picture to write\n",
                     path, long(image), size, width, height);
        return 1;
    }
    QImage picture(int(width), int(height), QImage::Format_RGB888);
    if (picture.isNull()) {
        std::fprintf(stderr, "rimtool: %s: no memory for a picture of %ux%u\n", path, width, height);
        return 1;
    }
    // Rows are copied one at a time because QImage scan lines can be padded, while rgb rows are
    // packed at width times three bytes.
    for (DWORD y = 0; y < height; ++y)
        std::memcpy(picture.scanLine(int(y)), rgb.data() + std::size_t(y) * width * 3, std::size_t(width) * 3);
    // Encoded in memory, then written beside the target and renamed into place: a FIFO or a
    // device in the way is refused instead of waited on, and a failure keeps the old file.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
        std::fprintf(stderr, "rimtool: %s: the picture cannot be encoded as PNG\n", path);
        return 1;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(encoded.constData());
    if (packwell::writeFileAtomically(out, {bytes, std::size_t(encoded.size())}, true) !=
        packwell::WriteResult::Written) {
        std::fprintf(stderr, "rimtool: cannot write %s: %s\n", out, std::strerror(errno));
        return 1;
    }
    return 0;
}

// A null transparentColour means none was given. Fully transparent pixels then get 0xFF00FF, and
// the image is masked only if such a pixel is found.
int create(const char* in, const char* out, const std::uint32_t* transparentColour) {
    QImage source;
    if (std::string why; !toolcli::readImageFile(in, source, why)) {
        std::fprintf(stderr, "rimtool: cannot read the picture %s: %s\n", in, why.c_str());
        return 1;
    }
    RIMFILEINFO info{};
    info.dwSize = sizeof info;
    info.images[0].dwWidth = DWORD(source.width());
    info.images[0].dwHeight = DWORD(source.height());
    info.images[0].dwPlanes = 3;
    std::uint32_t transparent = 0xFF00FF; // RRGGBB
    bool masked = false;
    if (transparentColour) {
        transparent = *transparentColour;
        masked = true;
    }
    // Converting to RGBA8888 gives four bytes per pixel in R, G, B, A order whatever the source
    // format was, so px[3] is alpha.
    const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(std::size_t(source.width()) * source.height() * 3);
    for (int y = 0; y < rgba.height(); ++y) {
        const std::uint8_t* line = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            const std::uint8_t* px = line + 4 * x;
            // Only alpha 0 counts as transparent. Partly transparent pixels keep their colour and
            // lose their alpha.
            if (px[3] == 0) {
                masked = true;
                rgb.insert(rgb.end(), {std::uint8_t(transparent >> 16), std::uint8_t(transparent >> 8),
                                       std::uint8_t(transparent)});
            } else {
                rgb.insert(rgb.end(), {px[0], px[1], px[2]});
            }
        }
    }
    // When a colour is given on the command line, the image is masked even if no pixel is
    // transparent.
    info.images[0].bMasked = masked;
    // 0x00BBGGRR
    info.images[0].dwTransparentColor =
        ((transparent >> 16) & 0xFF) | (transparent & 0xFF00) | ((transparent & 0xFF) << 16);
    HRIM handle = CreateRIM(&info, rgb.data(), DWORD(rgb.size()));
    if (!handle)
        return fail(out, "creating");
    DWORD size = 0;
    // The handle is closed right after compressing, whether that succeeded or not. The block is
    // released with ReleaseMemory only after the write.
    void* file = CompressRIM(handle, &size);
    CloseRIMHandle(handle);
    if (!file)
        return fail(out, "writing");
    const bool ok = packwell::writeFileAtomically(out, {static_cast<const std::uint8_t*>(file), size},
                                                  true) == packwell::WriteResult::Written;
    // errno is saved before ReleaseMemory runs, so the message gives the write's own reason.
    const int error = errno;
    ReleaseMemory(file);
    if (!ok) {
        std::fprintf(stderr, "rimtool: cannot write %s: %s\n", out, std::strerror(error));
        return 1;
    }
    return 0;
}

} // namespace

// Each command is matched together with its operand count. Anything unmatched reaches the final
// checks, which report a missing command, an unknown one, or the wrong number of operands.
int main(int argc, char** argv) {
    toolcli::Parser args(kProgram, argc, argv);
    const std::vector<std::string> words = args.operandsOnly();
    if (args.finished())
        return args.exitCode();
    const std::string command = words.empty() ? std::string() : words[0];
    const std::size_t count = words.size();
    if (command == "info" && count == 2)
        return info(words[1].c_str());
    if (command == "png" && count == 4) {
        LONG image = 0;
        // The range 1 to 3 is enforced here, so a number outside it never reaches png's own check.
        if (!toolcli::parseInteger<LONG>(words[2].c_str(), 1, 3, image))
            return args.fail("the image number must be 1, 2 or 3, not '" + words[2] + "'");
        // Naming the input as the output is refused first; only then is the output path itself
        // checked.
        if (const std::string same = toolcli::outputIsAnInput(words[3], {words[1]}); !same.empty())
            return args.fail(same);
        if (const std::string refused = toolcli::outputRefused(words[3]); !refused.empty()) {
            std::fprintf(stderr, "rimtool: %s\n", refused.c_str());
            return 1;
        }
        return png(words[1].c_str(), image, words[3].c_str());
    }
    if (command == "create" && (count == 3 || count == 4)) {
        std::uint32_t colour = 0;
        // Exactly six characters are required, so a shorter value such as FF is refused even
        // though it would parse. parseInteger in base 16 then checks the digits and the range.
        if (count == 4 && (words[3].size() != 6 ||
                           !toolcli::parseInteger<std::uint32_t>(words[3].c_str(), 0, 0xFFFFFF, colour, 16)))
            return args.fail("the transparent colour must be six hexadecimal digits RRGGBB, not '" +
                             words[3] + "'");
        if (const std::string same = toolcli::outputIsAnInput(words[2], {words[1]}); !same.empty())
            return args.fail(same);
        if (const std::string refused = toolcli::outputRefused(words[2]); !refused.empty()) {
            std::fprintf(stderr, "rimtool: %s\n", refused.c_str());
            return 1;
        }
        return create(words[1].c_str(), words[2].c_str(), count == 4 ? &colour : nullptr);
    }
    if (command.empty())
        return args.fail("missing command");
    if (command != "info" && command != "png" && command != "create")
        return args.fail("unknown command '" + command + "'");
    return args.fail("wrong number of operands for '" + command + "'");
}
