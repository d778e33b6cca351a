// One editor window on X11 and the thread that serves it. The window is a child of the host's window on a
// Display connection of its own; the thread reads that connection and runs the redraw timer, so the editor
// lives in hosts that never send effEditIdle. Every message it hands to the editor is sent while it holds
// the plug-in's instance lock.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "framework/platform/IWindowSystem.h"
#include "framework/platform/x11/X11Events.h"
#include "framework/platform/x11/X11Pixels.h"
#include "framework/platform/x11/X11TextEntry.h"
#include "framework/plugin/IPluginLock.h"

class X11EditorWindow {
 public:
  /// Unwinds the message being handled when the window is stopped while a modal loop runs.
  struct StoppedDuringModalLoop {};

  /// Opens a connection and creates the child window of parent at rect. Null when there is no display or
  /// parent is not a window.
  static std::unique_ptr<X11EditorWindow> Create(Window parent, const IBounds& rect, IWindowEvents* events);
  ~X11EditorWindow();

  /// Sends kCreate (the editor starts its timer through the window system, which must know the window by
  /// then), shows the window and starts the thread.
  void Start();
  /// Ends the thread and waits for it. Safe while the caller holds the instance lock: the thread never waits
  /// on that lock once asked to stop. Not for the thread itself (see OnOwnThread).
  void StopAndJoin();
  /// Asks the thread to end after the message it is handling (a window closed by one of its own messages).
  void RequestStop();
  bool OnOwnThread() const { return std::this_thread::get_id() == mThreadId; }

  WindowHandle Handle() { return this; }
  Display* GetDisplay() const { return mTarget.display; }
  Window Id() const { return mTarget.window; }
  bool Gone() const { return mWindowGone; }

  // ---- What the window system asks of the window (under the instance lock) ----
  void SetTimer(int timerId, int periodMs);
  void Invalidate(const IBounds& r);
  /// Sends kPaint when something is invalid; the paint validates the window.
  void Paint();
  IBounds UpdateRect() const { return mInvalid; }
  void Present(const uint32_t* pixels, int rowSpan, int width, int height, const IBounds& r);
  /// The pointer stays with the window while a button is held (X's implicit grab); capture is a flag.
  void SetCaptured(bool captured) { mCaptured = captured; }
  bool Captured() const { return mCaptured; }
  /// One kMouseLeave when the pointer next leaves the window.
  void RequestLeaveNotice() { mTrackLeave = true; }
  /// Alt as of the event being handled.
  bool AltDown() const { return (mLastXState & Mod1Mask) != 0; }

  WindowHandle CreateEntry(const ITextEntrySpec& spec);
  X11TextEntry* Entry(WindowHandle entry) const;
  void DestroyEntry(WindowHandle entry);
  /// Runs a pop-up menu at the pointer. On the window's thread the instance lock is let go meanwhile, so
  /// the host and the audio thread go on while the user chooses; a stop meanwhile abandons the message
  /// that opened the menu (StoppedDuringModalLoop, caught by the thread).
  int PopupMenu(const std::vector<IPopupMenuItem>& items);

 private:
  X11EditorWindow() = default;
  IPluginLock& Lock() { return mInstanceLock ? *mInstanceLock : mOwnLock; }
  void Wake();
  void DrainWake();
  /// Takes the instance lock; false when a stop was asked for meanwhile.
  bool AcquireLock();
  void Run();
  void Dispatch(const XEvent& event);
  void Send(const IWindowMessage& message);
  /// Queues the release of the press that opened a menu, unless one is queued already.
  void ReleaseAfterMenu();

  X11Target mTarget;
  Window mParent = 0;
  IWindowEvents* mEvents = nullptr;
  IPluginLock* mInstanceLock = nullptr;  // the plug-in's, when the events come from one's editor
  IPluginLock mOwnLock;                  // otherwise

  std::thread mThread;
  std::thread::id mThreadId;
  std::atomic<bool> mStop{false};
  int mWakePipe[2] = {-1, -1};
  std::atomic<int> mTimerId{0};
  std::atomic<int> mTimerPeriodMs{0};

  // Touched under the instance lock only.
  IBounds mInvalid;
  bool mWindowGone = false;  // destroyed with the host's window
  bool mHandlingPress = false;
  unsigned mPressButton = 0;
  bool mCaptured = false;
  bool mTrackLeave = false;
  unsigned mLastXState = 0;  // state bits of the event being handled
  X11DoubleClickDetector mClicks;
  std::unique_ptr<X11TextEntry> mEntry;
  std::vector<XEvent> mDeferred;  // read during a modal loop, handled after it
};
