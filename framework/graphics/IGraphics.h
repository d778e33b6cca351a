// Editor core: owns the controls, routes mouse and keys, redraws dirty controls.
// IGraphics declares the drawing and window operations; IGraphicsRaster draws onto the draw bitmap and
// IGraphicsWin talks to the window system. Everything here runs on the host's user-interface thread, except
// ShowParameterValue and SetControlValue, which only store values and dirty flags in controls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IGraphicsTypes.h"
#include "framework/plugin/IEditorView.h"

class IPluginBase;
class IParameter;
class IControl;

/// One entry of the table that groups controls for hiding and showing: key is a parameter index or a
/// negative control tag; group 0 means no group.
struct IVisibilityEntry {
  int key = 0;
  int group = 0;
  bool hidden = false;
};

/// A menu that a right-click on the editor's background opens (the background gives right-clicks no other
/// meaning): its item texts, which item is checked (-1: none) and what a chosen item (0-based) does. The
/// choice is acted on after the menu has closed and outside every control, so it may rebuild the controls.
struct IBackgroundMenu {
  std::vector<std::string> items;
  std::function<int()> checked;
  std::function<void(int)> choose;
};

/// The platform-neutral editor. One per plug-in instance; the plug-in owns it once attached.
class IGraphics : public IEditorView {
 public:
  IGraphics(IPluginBase* plugin, int width, int height, int frameRate);
  /// Deletes every control.
  ~IGraphics() override;

  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // ---- Operations the drawing back-end and the window layer supply (defaults draw nothing). ----

  /// Creates the drawing surfaces (called once the editor is attached).
  bool PrepareDrawing() override = 0;
  /// Copies rectangle r of the draw bitmap to the screen.
  virtual bool PresentRect(const IBounds& r);
  virtual bool DrawBitmap(const IBitmapRef& bitmap, const IBounds& dest, int srcX, int srcY,
                          const IBlendStyle* blend = nullptr);
  /// Rotates about the bitmap's centre placed at (centreX, centreY); angle in radians, clockwise.
  virtual bool DrawBitmapRotated(const IBitmapRef& bitmap, int centreX, int centreY, double angle,
                                 int centreOffsetY = 0, const IBlendStyle* blend = nullptr);
  virtual bool DrawMaskedRotation(const IBitmapRef& base, const IBitmapRef& mask, const IBitmapRef& top,
                                  int x, int y, double angleDeg, const IBlendStyle* blend = nullptr);
  virtual bool DrawPoint(const IRgba& colour, float x, float y, const IBlendStyle* blend = nullptr,
                         bool antialias = false);
  virtual bool WritePixel(const IRgba& colour, int x, int y);
  virtual bool DrawLine(const IRgba& colour, float x1, float y1, float x2, float y2,
                        const IBlendStyle* blend = nullptr, bool antialias = false);
  virtual bool DrawArc(const IRgba& colour, float cx, float cy, float r, float minAngle, float maxAngle,
                       const IBlendStyle* blend = nullptr, bool antialias = false);
  virtual bool DrawCircle(const IRgba& colour, float cx, float cy, float r,
                          const IBlendStyle* blend = nullptr, bool antialias = false);
  virtual bool FillRect(const IRgba& colour, const IBounds& r, const IBlendStyle* blend = nullptr);
  virtual bool DrawText(const ITextStyle& style, const char* text, const IBounds& rect);
  virtual IRgba GetPixel(int x, int y);
  virtual uint32_t* GetDrawBits();
  /// Changes the editor size: drops every control (the owner attaches a new set) and tells the plug-in.
  virtual void Resize(int w, int h);
  bool IsWindowOpen() override;
  /// Opens an in-place editor for the control's parameter (does nothing without a window).
  virtual void PromptTextEntry(IControl* control, IParameter* param);
  /// Opens a menu of the parameter's display texts laid out in columns.
  virtual void PromptPopupMenu(IControl* control, IParameter* param, int itemsPerColumn);
  virtual void GetHostPath(std::string& path);
  virtual void GetPluginPath(std::string& path);
  /// action 1 = save dialog, otherwise open dialog; fileName is empty when cancelled.
  virtual void AskForFile(std::string& fileName, int action, const char* dir = nullptr,
                          const char* extensions = nullptr);
  virtual bool AskForColour(IRgba& colour, const char* prompt = nullptr);
  virtual bool OpenWebAddress(const char* url, const char* title = nullptr, const char* confirm = nullptr,
                              const char* error = nullptr);
  /// Opens the editor window inside the host's parent window; null on failure.
  void* OpenWindow(void* parentWindow) override = 0;
  void CloseWindow() override = 0;
  virtual void* GetWindow();
  /// The zoom the desktop asks of the open window, in percent; 100 without a window.
  virtual int DesktopScalePercent() { return 100; }
  virtual IBitmapRef LoadBitmap(int resourceId, const char* fileName, int frames = 1);
  virtual IBitmapRef ResizeBitmap(const IBitmapRef& bitmap, int w, int h);
  virtual IBitmapRef CutBitmap(const IBitmapRef& bitmap, const IBounds& r);
  /// Loads the image and puts an opaque bitmap control showing it at index 0, under every other control.
  virtual void SetBackground(int resourceId, const char* fileName);
  virtual bool DrawVerticalLine(const IRgba& colour, int x, int yLo, int yHi);
  virtual bool DrawHorizontalLine(const IRgba& colour, int y, int xLo, int xHi);
  virtual void HoldBitmap(const IBitmapRef& bitmap);
  virtual void DropBitmap(const IBitmapRef& bitmap);

  // ---- Parameter values to controls (any thread; only values and dirty flags are stored). ----

  /// Updates every control bound to paramIdx; a plain value is normalised first. Any thread; no drawing.
  void ShowParameterValue(int paramIdx, double value, bool normalized) override;
  /// Hands a normalised value to one control by index; an index outside the list does nothing.
  void SetControlValue(int controlIdx, double normalizedValue);

  // ---- Controls. ----

  /// Appends a control (the editor owns it from now on) and returns its index.
  int AddControl(IControl* control);
  int NControls() const { return int(mControls.size()); }
  /// The control at idx, or null outside the list.
  IControl* GetControl(int idx) const;
  void HideControl(int paramIdx, bool hide);
  void DimControl(int paramIdx, bool dim);
  void MarkAllControlsDirty();
  void SetExactRedraw(bool exact);
  void SetBackgroundMenu(IBackgroundMenu menu) { mBackgroundMenu = std::move(menu); }
  const IBackgroundMenu& BackgroundMenu() const { return mBackgroundMenu; }
  bool ExactRedraw() const { return mExactRedraw; }

  // ---- Visibility groups. ----

  /// Entries for keys 0 .. count-1, then from .. to-1, each in no group and shown.
  void BuildVisibilityTable(int count, int from, int to);
  void SetVisibilityGroup(int key, int group);
  void HideGroup(int group, bool hide);
  bool IsGroupHidden(int group) const;

  // ---- Redraw. ----

  /// Lets every control catch up with what it shows (meters read their published levels). Called by the
  /// window's timer before it collects dirty controls; user-interface thread.
  void OnIdle();

  /// Union of the drawing rectangles of all dirty controls into r (pass an empty one); true if any.
  bool IsDirty(IBounds& r);
  /// The drawing rectangles of the dirty controls into rects (emptied first), merged where they overlap or
  /// lie a few pixels apart; beyond maxRects rectangles they are merged into one. True if any is dirty.
  bool DirtyRects(std::vector<IBounds>& rects, size_t maxRects = 8);
  /// Draws what lies in the update rectangle, cleans the controls it covers and presents the rectangle.
  /// In exact mode a dirty control outside the update rectangle stays dirty for a paint of its own.
  bool RedrawRect(const IBounds& update);
  const IBounds& DrawClip() const { return mDrawClip; }

  // ---- Mouse and keys, in client pixels. ----

  void OnMouseDown(int x, int y, const IMouseKeys& keys);
  void OnMouseUp(int x, int y, const IMouseKeys& keys);
  void OnMouseDrag(int x, int y, const IMouseKeys& keys);
  /// True when the window should capture the mouse (the control treats a double-click as a click).
  bool OnMouseDblClick(int x, int y, const IMouseKeys& keys);
  /// True when the window should ask for a pointer-left notification.
  bool OnMouseOver(int x, int y, const IMouseKeys& keys);
  void OnMouseOut();
  void OnMouseWheel(int x, int y, const IMouseKeys& keys, int notches);
  /// Key codes: 0 space, 1 up, 2 down, 3 left, 4 right, 5..14 digits, 15..40 letters A..Z.
  void OnKeyDown(int x, int y, int key);
  /// The control that takes an event at (x, y): the captured one, else the topmost shown, ungreyed hit.
  int FindControlAt(int x, int y) const;
  int CapturedControl() const { return mCapturedControl; }
  /// Forgets the control holding the mouse when the window goes away mid-gesture, sending the host the
  /// end-edit the lost release would have sent (hosts keep a parameter "touched" until they get it).
  /// endEdit false only forgets: the plug-in is being destroyed and must not be called.
  void AbandonMouseCapture(bool endEdit = true);
  int HoverControl() const { return mHoverControl; }
  void SetTrackHover(bool track) { mTrackHover = track; }

  // ---- Drawing helpers built on the operations above. ----

  /// Frames are numbered from 1 and stacked vertically.
  bool DrawBitmapFrame(const IBitmapRef& bitmap, const IBounds& dest, int frame,
                       const IBlendStyle* blend = nullptr);
  bool DrawRect(const IRgba& colour, const IBounds& r);
  bool DrawVerticalLineAt(const IRgba& colour, const IBounds& r, float f);
  bool DrawHorizontalLineAt(const IRgba& colour, const IBounds& r, float f);
  /// angle in radians, 0 straight up, clockwise.
  bool DrawSpoke(const IRgba& colour, float cx, float cy, float angle, float rMin, float rMax,
                 const IBlendStyle* blend = nullptr, bool antialias = false);

  /// The zoom the controls were laid out for, in percent (100: the panel's own pixels). Drawing helpers
  /// with fixed pixel offsets (text insets) scale them by it.
  int ScalePercent() const { return mScalePercent; }
  void SetScalePercent(int percent) { mScalePercent = percent > 0 ? percent : 100; }
  /// length, in panel pixels at 100 %, at the current zoom (rounded to the nearest pixel).
  int Scaled(int length) const { return ScaledLength(length, mScalePercent); }

  int Width() const override { return mWidth; }
  int Height() const override { return mHeight; }
  IGraphics* Graphics() override { return this; }
  int FrameRate() const { return mFrameRate; }
  IPluginBase* Plugin() const { return mPlugin; }

 protected:
  void ClearControls();

  std::vector<IVisibilityEntry> mVisibility;
  std::vector<std::unique_ptr<IControl>> mControls;
  IPluginBase* mPlugin;
  IBounds mDrawClip;
  int mWidth, mHeight, mFrameRate;
  int mScalePercent = 100;
  int mCapturedControl = -1;
  int mHoverControl = -1;
  int mMouseX = 0, mMouseY = 0;
  bool mTrackHover = false;
  bool mExactRedraw = true;
  IBackgroundMenu mBackgroundMenu;
};
