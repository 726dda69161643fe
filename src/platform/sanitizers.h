// Which sanitizer a build runs under, for code that must be built differently there. gcc
// announces ThreadSanitizer with __SANITIZE_THREAD__, clang only through __has_feature.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define TVX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TVX_THREAD_SANITIZER 1
#endif
#endif
