// Raster library operations on 400 x 300 images, each reported in destination pixels per second
// (items_per_second, and Mpix/s), beside pixman's compositing of the same pixels in the same run.
// Run: build/release/bench/raster/raster_bench
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include "raster/RASTER_Blit.h"

namespace {

constexpr int kWidth = 400, kHeight = 300;

/// Source: random colours with random alpha (the blend's worst case: no all-opaque or all-clear runs).
struct Images {
  RASTER_MemBitmap src{kWidth, kHeight};
  RASTER_MemBitmap dest{kWidth, kHeight};
  Images() {
    std::mt19937 rng(7);
    for (int i = 0; i < kWidth * kHeight; ++i) {
      src.PixelMemory()[i] = rng();
      dest.PixelMemory()[i] = rng() | 0xFF000000u;
    }
  }
};

Images& Shared() {
  static Images images;
  return images;
}

void Report(benchmark::State& state, int64_t pixelsPerIteration) {
  const int64_t pixels = int64_t(state.iterations()) * pixelsPerIteration;
  state.SetItemsProcessed(pixels);
  state.counters["Mpix/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
}

// One operation repeated by a benchmark, set up before the timing starts.
using Operation = std::function<void()>;

Operation Blit(float weight, int flags) {
  return [weight, flags] {
    Images& im = Shared();
    RASTER_BlitRect(&im.dest, &im.src, 0, 0, 0, 0, kWidth, kHeight, weight, flags);
  };
}

Operation ScaleTo(int width, int height) {
  return [width, height] {
    Images& im = Shared();
    RASTER_ScaleBlit(&im.dest, &im.src, 0, 0, width, height, 0, 0, kWidth, kHeight, 1.0f,
                     RASTER_kFilterBilinear);
  };
}

Operation Rotate(float radians) {
  return [radians] {
    Images& im = Shared();
    RASTER_RotateBlit(&im.dest, &im.src, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, radians, false, 1.0f,
                      RASTER_kFilterBilinear, 0, 0);
  };
}

Operation Fill(float weight) {
  return [weight] {
    Images& im = Shared();
    RASTER_FillRectangle(&im.dest, 0, 0, kWidth, kHeight, 0xFF336699, weight, RASTER_kOpCopy);
  };
}

// pixman on the same pixel memory (its a8r8g8b8 is our packing; it treats colours as premultiplied,
// which changes the values but not the work).
struct PixmanImages {
  pixman_image_t* src;
  pixman_image_t* dest;
  PixmanImages() {
    Images& im = Shared();
    src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, im.src.PixelMemory(), kWidth * 4);
    dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, im.dest.PixelMemory(), kWidth * 4);
  }
  ~PixmanImages() {
    pixman_image_unref(src);
    pixman_image_unref(dest);
  }
};

/// pixman composites the source (optionally through a mask) onto width x height destination pixels; the
/// source may carry a transform and filter. The images live as long as the operation.
Operation Composite(pixman_op_t op, int width, int height, const pixman_color_t* maskColour = nullptr,
                    const pixman_f_transform* transform = nullptr,
                    pixman_filter_t filter = PIXMAN_FILTER_FAST, const pixman_fixed_t* params = nullptr,
                    int paramCount = 0) {
  auto images = std::make_shared<PixmanImages>();
  std::shared_ptr<pixman_image_t> mask;
  if (maskColour) mask.reset(pixman_image_create_solid_fill(maskColour), pixman_image_unref);
  if (transform) {
    pixman_transform_t t;
    pixman_transform_from_pixman_f_transform(&t, transform);
    pixman_image_set_transform(images->src, &t);
    pixman_image_set_filter(images->src, filter, params, paramCount);
  }
  return [images, mask, op, width, height] {
    pixman_image_composite32(op, images->src, mask.get(), images->dest, 0, 0, 0, 0, 0, 0, width, height);
  };
}

Operation PixmanScaleBox2x() {
  pixman_f_transform f;
  pixman_f_transform_init_scale(&f, 2.0, 2.0);
  int count = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &count, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0), PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX,
      PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
  Operation op = Composite(PIXMAN_OP_SRC, kWidth / 2, kHeight / 2, nullptr, &f,
                           PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
  free(params);  // pixman keeps its own copy
  return op;
}

Operation PixmanScaleBilinear133() {
  pixman_f_transform f;
  pixman_f_transform_init_scale(&f, 4.0 / 3.0, 4.0 / 3.0);
  return Composite(PIXMAN_OP_SRC, kWidth * 3 / 4, kHeight * 3 / 4, nullptr, &f, PIXMAN_FILTER_BILINEAR);
}

Operation PixmanRotateBilinear() {
  pixman_f_transform f;
  pixman_f_transform_init_translate(&f, -kWidth / 2.0, -kHeight / 2.0);
  pixman_f_transform_rotate(&f, nullptr, std::cos(0.5), std::sin(0.5));
  pixman_f_transform_translate(&f, nullptr, kWidth / 2.0, kHeight / 2.0);
  return Composite(PIXMAN_OP_SRC, kWidth, kHeight, nullptr, &f, PIXMAN_FILTER_BILINEAR);
}

Operation PixmanFill() {
  return [] {
    Images& im = Shared();
    pixman_fill(im.dest.PixelMemory(), kWidth, 32, 0, 0, kWidth, kHeight, 0xFF336699);
  };
}

struct Case {
  const char* name;
  int width, height;       // destination pixels per iteration
  Operation (*prepare)();  // sets the case up, returns what is timed
};

const pixman_color_t kHalf{0x8000, 0x8000, 0x8000, 0x8000};

// Each raster case beside the pixman operation doing comparable work.
const Case kCases[] = {
    {"BM_Raster_BlitSourceAlpha", kWidth, kHeight,
     [] { return Blit(1.0f, RASTER_kOpCopy | RASTER_kSourceAlpha); }},
    {"BM_Pixman_Over", kWidth, kHeight, [] { return Composite(PIXMAN_OP_OVER, kWidth, kHeight); }},
    {"BM_Raster_CopyHalfWeight", kWidth, kHeight, [] { return Blit(0.5f, RASTER_kOpCopy); }},
    {"BM_Pixman_OverHalfMask", kWidth, kHeight,
     [] { return Composite(PIXMAN_OP_OVER, kWidth, kHeight, &kHalf); }},
    {"BM_Raster_CopyWeight03", kWidth, kHeight, [] { return Blit(0.3f, RASTER_kOpCopy); }},
    {"BM_Raster_BlitSourceAlphaWeight05", kWidth, kHeight,
     [] { return Blit(0.5f, RASTER_kOpCopy | RASTER_kSourceAlpha); }},
    {"BM_Raster_CopyFullWeight", kWidth, kHeight, [] { return Blit(1.0f, RASTER_kOpCopy); }},
    {"BM_Pixman_Src", kWidth, kHeight, [] { return Composite(PIXMAN_OP_SRC, kWidth, kHeight); }},
    {"BM_Raster_ScaleBox2x", kWidth / 2, kHeight / 2, [] { return ScaleTo(kWidth / 2, kHeight / 2); }},
    {"BM_Pixman_ScaleBox2x", kWidth / 2, kHeight / 2, PixmanScaleBox2x},
    {"BM_Raster_ScaleBilinear133", kWidth * 3 / 4, kHeight * 3 / 4,
     [] { return ScaleTo(kWidth * 3 / 4, kHeight * 3 / 4); }},
    {"BM_Pixman_ScaleBilinear133", kWidth * 3 / 4, kHeight * 3 / 4, PixmanScaleBilinear133},
    {"BM_Raster_RotateBilinear", kWidth, kHeight, [] { return Rotate(0.5f); }},
    {"BM_Pixman_RotateBilinear", kWidth, kHeight, PixmanRotateBilinear},
    {"BM_Raster_Fill", kWidth, kHeight, [] { return Fill(1.0f); }},
    {"BM_Raster_FillBlend", kWidth, kHeight, [] { return Fill(0.3f); }},
    {"BM_Pixman_Fill", kWidth, kHeight, PixmanFill},
};

bool RegisterCases() {
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& state) {
      const Operation op = c.prepare();
      for (auto _ : state) {
        op();
        benchmark::ClobberMemory();
      }
      Report(state, int64_t(c.width) * c.height);
    });
  }
  return true;
}

const bool kRegistered = RegisterCases();

}  // namespace
