// Raster library operations on 400 x 300 images, each reported in destination pixels per second
// (items_per_second, and Mpix/s), beside pixman's compositing of the same pixels in the same run.
// Run: build/release/bench/raster/raster_bench
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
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

void BM_Raster_BlitSourceAlpha(benchmark::State& state) {
  Images& im = Shared();
  for (auto _ : state) {
    RASTER_BlitRect(&im.dest, &im.src, 0, 0, 0, 0, kWidth, kHeight, 1.0f,
                    RASTER_kOpCopy | RASTER_kSourceAlpha);
    benchmark::ClobberMemory();
  }
  Report(state, kWidth * kHeight);
}

void BM_Raster_CopyHalfWeight(benchmark::State& state) {
  Images& im = Shared();
  for (auto _ : state) {
    RASTER_BlitRect(&im.dest, &im.src, 0, 0, 0, 0, kWidth, kHeight, 0.5f, RASTER_kOpCopy);
    benchmark::ClobberMemory();
  }
  Report(state, kWidth * kHeight);
}

void BM_Raster_CopyWeight03(benchmark::State& state) {
  Images& im = Shared();
  for (auto _ : state) {
    RASTER_BlitRect(&im.dest, &im.src, 0, 0, 0, 0, kWidth, kHeight, 0.3f, RASTER_kOpCopy);
    benchmark::ClobberMemory();
  }
  Report(state, kWidth * kHeight);
}

void BM_Raster_BlitSourceAlphaWeight05(benchmark::State& state) {
  Images& im = Shared();
  for (auto _ : state) {
    RASTER_BlitRect(&im.dest, &im.src, 0, 0, 0, 0, kWidth, kHeight, 0.5f,
                    RASTER_kOpCopy | RASTER_kSourceAlpha);
    benchmark::ClobberMemory();
  }
  Report(state, kWidth * kHeight);
}

void BM_Raster_CopyFullWeight(benchmark::State& state) {
  Images& im = Shared();
  for (auto _ : state) {
    RASTER_BlitRect(&im.dest, &im.src, 0, 0, 0, 0, kWidth, kHeight, 1.0f, RASTER_kOpCopy);
    benchmark::ClobberMemory();
  }
  Report(state, kWidth * kHeight);
}

void BM_Raster_ScaleBox2x(benchmark::State& state) {
  Images& im = Shared();
  for (auto _ : state) {
    RASTER_ScaleBlit(&im.dest, &im.src, 0, 0, kWidth / 2, kHeight / 2, 0, 0, kWidth, kHeight, 1.0f,
                     RASTER_kFilterBilinear);
    benchmark::ClobberMemory();
  }
  Report(state, (kWidth / 2) * (kHeight / 2));
}

void BM_Raster_ScaleBilinear133(benchmark::State& state) {
  Images& im = Shared();
  for (auto _ : state) {
    RASTER_ScaleBlit(&im.dest, &im.src, 0, 0, kWidth * 3 / 4, kHeight * 3 / 4, 0, 0, kWidth, kHeight, 1.0f,
                     RASTER_kFilterBilinear);
    benchmark::ClobberMemory();
  }
  Report(state, (kWidth * 3 / 4) * (kHeight * 3 / 4));
}

void BM_Raster_RotateBilinear(benchmark::State& state) {
  Images& im = Shared();
  for (auto _ : state) {
    RASTER_RotateBlit(&im.dest, &im.src, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, 0.5f, false, 1.0f,
                      RASTER_kFilterBilinear, 0, 0);
    benchmark::ClobberMemory();
  }
  Report(state, kWidth * kHeight);
}

void BM_Raster_Fill(benchmark::State& state) {
  Images& im = Shared();
  for (auto _ : state) {
    RASTER_FillRectangle(&im.dest, 0, 0, kWidth, kHeight, 0xFF336699, 1.0f, RASTER_kOpCopy);
    benchmark::ClobberMemory();
  }
  Report(state, kWidth * kHeight);
}

void BM_Raster_FillBlend(benchmark::State& state) {
  Images& im = Shared();
  for (auto _ : state) {
    RASTER_FillRectangle(&im.dest, 0, 0, kWidth, kHeight, 0xFF336699, 0.3f, RASTER_kOpCopy);
    benchmark::ClobberMemory();
  }
  Report(state, kWidth * kHeight);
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

void Composite(benchmark::State& state, pixman_op_t op, pixman_image_t* src, pixman_image_t* mask,
               pixman_image_t* dest, int w, int h) {
  for (auto _ : state) {
    pixman_image_composite32(op, src, mask, dest, 0, 0, 0, 0, 0, 0, w, h);
    benchmark::ClobberMemory();
  }
  Report(state, int64_t(w) * h);
}

void BM_Pixman_Over(benchmark::State& state) {
  PixmanImages p;
  Composite(state, PIXMAN_OP_OVER, p.src, nullptr, p.dest, kWidth, kHeight);
}

void BM_Pixman_Src(benchmark::State& state) {
  PixmanImages p;
  Composite(state, PIXMAN_OP_SRC, p.src, nullptr, p.dest, kWidth, kHeight);
}

void BM_Pixman_OverHalfMask(benchmark::State& state) {
  PixmanImages p;
  const pixman_color_t half{0x8000, 0x8000, 0x8000, 0x8000};
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);
  Composite(state, PIXMAN_OP_OVER, p.src, mask, p.dest, kWidth, kHeight);
  pixman_image_unref(mask);
}

void Transformed(benchmark::State& state, const pixman_f_transform& f, pixman_filter_t filter, int w, int h,
                 const pixman_fixed_t* params = nullptr, int paramCount = 0) {
  PixmanImages p;
  pixman_transform_t t;
  pixman_transform_from_pixman_f_transform(&t, &f);
  pixman_image_set_transform(p.src, &t);
  pixman_image_set_filter(p.src, filter, params, paramCount);
  Composite(state, PIXMAN_OP_SRC, p.src, nullptr, p.dest, w, h);
}

void BM_Pixman_ScaleBox2x(benchmark::State& state) {
  pixman_f_transform f;
  pixman_f_transform_init_scale(&f, 2.0, 2.0);
  int count = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &count, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0), PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX,
      PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
  Transformed(state, f, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, kWidth / 2, kHeight / 2, params, count);
  free(params);
}

void BM_Pixman_ScaleBilinear133(benchmark::State& state) {
  pixman_f_transform f;
  pixman_f_transform_init_scale(&f, 4.0 / 3.0, 4.0 / 3.0);
  Transformed(state, f, PIXMAN_FILTER_BILINEAR, kWidth * 3 / 4, kHeight * 3 / 4);
}

void BM_Pixman_RotateBilinear(benchmark::State& state) {
  pixman_f_transform f;
  pixman_f_transform_init_translate(&f, -kWidth / 2.0, -kHeight / 2.0);
  pixman_f_transform_rotate(&f, nullptr, std::cos(0.5), std::sin(0.5));
  pixman_f_transform_translate(&f, nullptr, kWidth / 2.0, kHeight / 2.0);
  Transformed(state, f, PIXMAN_FILTER_BILINEAR, kWidth, kHeight);
}

void BM_Pixman_Fill(benchmark::State& state) {
  Images& im = Shared();
  for (auto _ : state) {
    pixman_fill(im.dest.PixelMemory(), kWidth, 32, 0, 0, kWidth, kHeight, 0xFF336699);
    benchmark::ClobberMemory();
  }
  Report(state, kWidth * kHeight);
}

}  // namespace

BENCHMARK(BM_Raster_BlitSourceAlpha);
BENCHMARK(BM_Pixman_Over);
BENCHMARK(BM_Raster_CopyHalfWeight);
BENCHMARK(BM_Pixman_OverHalfMask);
BENCHMARK(BM_Raster_CopyWeight03);
BENCHMARK(BM_Raster_BlitSourceAlphaWeight05);
BENCHMARK(BM_Raster_CopyFullWeight);
BENCHMARK(BM_Pixman_Src);
BENCHMARK(BM_Raster_ScaleBox2x);
BENCHMARK(BM_Pixman_ScaleBox2x);
BENCHMARK(BM_Raster_ScaleBilinear133);
BENCHMARK(BM_Pixman_ScaleBilinear133);
BENCHMARK(BM_Raster_RotateBilinear);
BENCHMARK(BM_Pixman_RotateBilinear);
BENCHMARK(BM_Raster_Fill);
BENCHMARK(BM_Raster_FillBlend);
BENCHMARK(BM_Pixman_Fill);
