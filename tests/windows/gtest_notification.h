// GoogleTest's Notification is built on std::mutex, which the win32 thread
// model of this mingw lacks; this one waits on a Win32 event instead. It is
// force-included before GoogleTest's own headers.
#pragma once
#include <windows.h>

namespace testing {
namespace internal {

class Notification {
  public:
    Notification() : event(CreateEvent(NULL, TRUE, FALSE, NULL)) {}
    ~Notification() { CloseHandle(event); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { SetEvent(event); }
    void WaitForNotification() { WaitForSingleObject(event, INFINITE); }

  private:
    HANDLE event;
};

} // namespace internal
} // namespace testing

#define GTEST_HAS_NOTIFICATION_ 1
