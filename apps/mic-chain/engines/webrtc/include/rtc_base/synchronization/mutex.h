// The processing module runs on the audio thread alone, so its locks only need to keep the
// interface: this replaces the platform mutex, which the WebAssembly build has no threads for.
#ifndef RTC_BASE_SYNCHRONIZATION_MUTEX_H_
#define RTC_BASE_SYNCHRONIZATION_MUTEX_H_

#include "rtc_base/thread_annotations.h"

namespace webrtc {

class RTC_LOCKABLE Mutex final {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  void Lock() RTC_EXCLUSIVE_LOCK_FUNCTION() {}
  bool TryLock() RTC_EXCLUSIVE_TRYLOCK_FUNCTION(true) { return true; }
  void AssertHeld() const RTC_ASSERT_EXCLUSIVE_LOCK() {}
  void Unlock() RTC_UNLOCK_FUNCTION() {}
};

class RTC_SCOPED_LOCKABLE MutexLock final {
 public:
  explicit MutexLock(Mutex* mutex) RTC_EXCLUSIVE_LOCK_FUNCTION(mutex) {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;
  ~MutexLock() RTC_UNLOCK_FUNCTION() {}
};

}  // namespace webrtc

#endif  // RTC_BASE_SYNCHRONIZATION_MUTEX_H_
