// One thread: the audio thread. Thread identities exist only for the module's debug checks.
#ifndef RTC_BASE_PLATFORM_THREAD_TYPES_H_
#define RTC_BASE_PLATFORM_THREAD_TYPES_H_

namespace rtc {

typedef int PlatformThreadId;
typedef int PlatformThreadRef;

inline PlatformThreadId CurrentThreadId() { return 1; }
inline PlatformThreadRef CurrentThreadRef() { return 1; }
inline bool IsThreadRefEqual(const PlatformThreadRef& a, const PlatformThreadRef& b) { return a == b; }
inline void SetCurrentThreadName(const char*) {}

}  // namespace rtc

#endif  // RTC_BASE_PLATFORM_THREAD_TYPES_H_
