/*
 * One process-wide cache keeps (key, bitmap) pairs in a vector searched linearly under one mutex.
 * Keys may repeat and Find returns the first, while Drop matches by bitmap pointer. The cache owns
 * the stored bitmaps and deletes those left when it is destroyed.
 */
#include "framework/graphics/ImageCache.h"

#include "raster/RASTER_Bitmap.h"

namespace {
// Created during static initialisation so that the lock exists before any instance is created.
ImageCache& gImageCache = ImageCache::Instance();
}  // namespace

ImageCache& ImageCache::Instance() {
  // A function-local static is constructed once, even when first reached from several threads.
  static ImageCache cache;
  return cache;
}

ImageCache::~ImageCache() {
  for (Entry& entry : mEntries) delete entry.bitmap;
  mEntries.clear();
}

RASTER_IBitmap* ImageCache::Find(int key) {
  std::lock_guard<std::mutex> guard(mLock);
  for (const Entry& entry : mEntries) {
    if (entry.key == key) return entry.bitmap;
  }
  return nullptr;
}

void ImageCache::Add(int key, RASTER_IBitmap* bitmap) {
  if (!bitmap) return;
  std::lock_guard<std::mutex> guard(mLock);
  mEntries.push_back({key, bitmap});
}

bool ImageCache::Drop(RASTER_IBitmap* bitmap) {
  if (!bitmap) return false;
  RASTER_IBitmap* dropped = nullptr;
  {
    std::lock_guard<std::mutex> guard(mLock);
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
      if (it->bitmap == bitmap) {
        dropped = it->bitmap;
        mEntries.erase(it);
        break;
      }
    }
  }
  // Deletion runs after the lock is released; when nothing matched, deleting null does nothing.
  delete dropped;
  return dropped != nullptr;
}

int ImageCache::Count() {
  std::lock_guard<std::mutex> guard(mLock);
  return int(mEntries.size());
}
