#pragma once
// Waiting on handles. Objects that can be waited for (threads started with
// AfxBeginThread) register themselves here under a handle;
// WaitForSingleObject finds them by that handle. A handle that was never
// registered, or whose object is gone, answers WAIT_FAILED with
// ERROR_INVALID_HANDLE.

#include <memory>

#include "win/wintypes.h"

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

namespace dv {
class Waitable {
 public:
  virtual ~Waitable() = default;
  // True when the object is signalled within `milliseconds` (INFINITE: no
  // limit).
  virtual bool waitFor(DWORD milliseconds) = 0;
};
HANDLE registerWaitable(std::shared_ptr<Waitable> object);
void unregisterWaitable(HANDLE handle);
}  // namespace dv
