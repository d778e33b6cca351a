// The process-wide cache of decoded editor images, shared by every editor instance in the host process.
#pragma once

#include <mutex>
#include <vector>

class RASTER_IBitmap;

/// Owns every cached bitmap. Keys are image resource ids; derived bitmaps (resized, cut, held) use -1.
/// All operations take the cache's own lock; bitmaps left at process exit are deleted then.
class ImageCache {
 public:
  static ImageCache& Instance();
  ~ImageCache();

  /// The first bitmap stored under key, or null.
  RASTER_IBitmap* Find(int key);
  /// Appends (key, bitmap); the cache owns the bitmap from now on.
  void Add(int key, RASTER_IBitmap* bitmap);
  /// Removes and deletes the first entry holding bitmap; false when it is not cached.
  bool Drop(RASTER_IBitmap* bitmap);
  int Count();

 private:
  ImageCache() = default;
  struct Entry {
    int key;
    RASTER_IBitmap* bitmap;
  };
  std::mutex mLock;
  std::vector<Entry> mEntries;
};
