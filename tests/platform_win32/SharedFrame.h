// Host frames for the Win32 window tests, shared by every test of the process.
#pragma once

#include <string>

#include "tools/vsthost/EditorWindow.h"
#include "tools/vsthost/HostError.h"

/// Host frames shared by the tests, made once per process and never destroyed: under Wine without a window
/// manager, destroying a top-level window waits two seconds for X to withdraw it.
inline vsthost::EditorWindow* SharedFrame(int index, int width, int height, std::string& why) {
  static vsthost::EditorWindow* frames[2] = {};
  static std::string failure;
  if (!failure.empty()) {
    why = failure;
    return nullptr;
  }
  if (!frames[index]) {
    try {
      frames[index] = vsthost::EditorWindow::Create(width, height, "Quillmarrow2 editor test").release();
    } catch (const vsthost::HostError& error) {
      failure = why = error.what();
    }
  }
  return frames[index];
}
