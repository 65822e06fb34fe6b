#pragma once

namespace platform {

// True in builds under AddressSanitizer (gcc or clang), whose allocator owns the heap's layout:
// tuning malloc or mapping our own pages there would only hide what it is meant to find.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderMemoryChecker = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderMemoryChecker = true;
#else
inline constexpr bool kUnderMemoryChecker = false;
#endif
#else
inline constexpr bool kUnderMemoryChecker = false;
#endif

} // namespace platform
