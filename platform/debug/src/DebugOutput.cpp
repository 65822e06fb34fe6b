/*
 * Routes all debug text of the process through one replaceable sink. The sink is a function-local
 * static guarded by a single mutex: setDebugSink swaps it, and outputDebugString calls it, or
 * writes to stderr when it is empty. DebugCapture installs a sink that appends to a shared store
 * and puts the previous sink back when it is destroyed.
 */
#include <cstdio>
#include <mutex>
#include <platform/DebugOutput.h>

namespace platform {

namespace {

// Function-local statics are created on first use, so a call made while another library is
// initialising its statics still finds them ready.
std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

DebugSink& currentSink() {
    static DebugSink sink;
    return sink;
}

} // namespace

DebugSink setDebugSink(DebugSink sink) {
    std::lock_guard lock(sinkMutex());
    DebugSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

void outputDebugString(std::string_view text) {
    std::lock_guard lock(sinkMutex());
    // The sink runs with the lock held, so writes from different threads do not interleave. A sink
    // must therefore not call outputDebugString or setDebugSink itself, because std::mutex is not
    // recursive.
    if (currentSink()) {
        currentSink()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

struct DebugCapture::Store {
    mutable std::mutex mutex;
    std::string text;
};

DebugCapture::DebugCapture() : m_store(std::make_shared<Store>()) {
    // The lambda keeps its own shared_ptr, so the store lives as long as any copy of the sink
    // does, even one that outlives the capture.
    std::shared_ptr<Store> store = m_store;
    m_previous = setDebugSink([store](std::string_view text) {
        std::lock_guard lock(store->mutex);
        store->text.append(text);
    });
}

DebugCapture::~DebugCapture() {
    // Restores whatever was installed when this capture was made, so nested captures come out
    // right only when they are destroyed in the reverse order of their creation.
    setDebugSink(std::move(m_previous));
}

std::string DebugCapture::text() const {
    std::lock_guard lock(m_store->mutex);
    return m_store->text;
}

void DebugCapture::clear() {
    std::lock_guard lock(m_store->mutex);
    m_store->text.clear();
}

} // namespace platform

void OutputDebugStringA(const char* text) {
    // A null pointer writes nothing.
    if (text)
        platform::outputDebugString(text);
}

namespace platform {

std::string escapeControlCharacters(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The high nibble and then the low nibble index the digits table; ESC, byte 0x1b, becomes
        // the four characters \x1b.
        if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace platform
