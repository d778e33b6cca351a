/*
 * Tests decoding of PNG and JPEG data from memory, resources and files into 32-bit pixel bitmaps.
 * Images are made from known samples with the encoders in ImageEncoders.h, decoded, and compared
 * pixel by pixel against alpha, red, green and blue values packed high byte first. Further tests
 * cover a caller-supplied destination bitmap, the resource table and the file loader registry.
 * Damaged input is covered too: truncation, bad signatures, chunk lengths declared past the data
 * and random corruption must each give null or a bitmap, never a crash.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "raster/RASTER_Blit.h"
#include "raster/RASTER_ImageLoad.h"
#include "raster/RASTER_PngMemoryReader.h"
#include "raster/RASTER_SysBitmap.h"
#include "tests/raster/ImageEncoders.h"
#include "tests/raster/RasterTestResources.h"
#include "tests/raster/RasterTestUtil.h"

using namespace raster_test;

namespace {

// Wraps the raw pointer so the bitmap is deleted at the end of the test, while null stays null for
// the failure checks.
std::unique_ptr<RASTER_IBitmap> DecodePng(const Bytes& png) {
  return std::unique_ptr<RASTER_IBitmap>(RASTER_PngFromMemory(png.data(), png.size()));
}

std::unique_ptr<RASTER_IBitmap> DecodeJpeg(const Bytes& jpeg) {
  return std::unique_ptr<RASTER_IBitmap>(RASTER_JpegFromMemory(jpeg.data(), jpeg.size()));
}

/// Refuses every size but its own, like a bitmap whose memory cannot grow.
class FixedSizeBitmap : public RASTER_MemBitmap {
 public:
  FixedSizeBitmap(int w, int h) : RASTER_MemBitmap(w, h) {}
  // Every resize is refused, which makes the decoders return null for this destination.
  bool SetSize(int, int) override { return false; }
};

// One decoding case: the image to encode, and the expected pixels in row order with alpha in the
// high byte, then red, green and blue.
struct PngCase {
  const char* what;
  PngSpec spec;
  std::vector<uint32_t> expected;
};

png_color Rgb(int r, int g, int b) {
  return png_color{png_byte(r), png_byte(g), png_byte(b)};
}

std::vector<PngCase> PngCases() {
  std::vector<PngCase> cases;
  cases.push_back({"RGB",
                   MakePng(2, 1, PNG_COLOR_TYPE_RGB, 8, Bytes{10, 20, 30, 200, 100, 0}),
                   {0xFF0A141E, 0xFFC86400}});
  // RGBA bytes 10, 20, 30, 40 give alpha 0x28 on top of 0x0A141E.
  cases.push_back({"RGBA", MakePng(1, 1, PNG_COLOR_TYPE_RGBA, 8, Bytes{10, 20, 30, 40}), {0x280A141E}});
  cases.push_back({"16-bit RGB keeps the high bytes",
                   MakePng(1, 1, PNG_COLOR_TYPE_RGB, 16, Bytes{0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}),
                   {0xFF12ABFF}});
  cases.push_back(
      {"16-bit RGBA",
       MakePng(1, 1, PNG_COLOR_TYPE_RGBA, 16, Bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}),
       {0xDE12569A}});
  cases.push_back({"grey",
                   MakePng(3, 1, PNG_COLOR_TYPE_GRAY, 8, Bytes{0, 128, 255}),
                   {0xFF000000, 0xFF808080, 0xFFFFFFFF}});
  // 0x1B packs 0, 1, 2 and 3 as 2-bit samples from the high bits down, and each is scaled by 85 to
  // 0, 0x55, 0xAA and 0xFF.
  cases.push_back({"2-bit grey expands to full range",
                   MakePng(4, 1, PNG_COLOR_TYPE_GRAY, 2, Bytes{0x1B}),
                   {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}});
  // 0xA0 holds the bits 1, 0, 1 for the three pixels, so white, black, white.
  cases.push_back({"1-bit grey",
                   MakePng(3, 1, PNG_COLOR_TYPE_GRAY, 1, Bytes{0xA0}),
                   {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}});
  cases.push_back({"16-bit grey", MakePng(1, 1, PNG_COLOR_TYPE_GRAY, 16, Bytes{0xAB, 0x12}), {0xFFABABAB}});
  cases.push_back(
      {"grey with alpha", MakePng(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, Bytes{100, 50}), {0x32646464}});
  {
    PngCase c{"palette with tRNS",
              MakePng(3, 1, PNG_COLOR_TYPE_PALETTE, 8, Bytes{0, 1, 2}),
              {0x00FF0000, 0x8000FF00, 0xFF0000FF}};
    c.spec.palette = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255)};
    // Only entries 0 and 1 get an alpha; entry 2 is past the list and stays opaque.
    c.spec.transparency = {0, 128};
    cases.push_back(c);
  }
  {
    // 0x12 holds indices 1 and 2 in its two 4-bit halves.
    PngCase c{
        "4-bit palette", MakePng(2, 1, PNG_COLOR_TYPE_PALETTE, 4, Bytes{0x12}), {0xFF00FF00, 0xFF0000FF}};
    c.spec.palette = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255)};
    cases.push_back(c);
  }
  {
    PngCase c{"grey with a transparent value",
              MakePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, Bytes{7, 8}),
              {0x00070707, 0xFF080808}};
    // Samples equal to the tRNS grey become fully transparent, and the others stay opaque.
    c.spec.transparentColour.gray = 7;
    c.spec.hasTransparentColour = true;
    cases.push_back(c);
  }
  {
    PngCase c{"RGB with a transparent colour",
              MakePng(2, 1, PNG_COLOR_TYPE_RGB, 8, Bytes{1, 2, 3, 4, 5, 6}),
              {0x00010203, 0xFF040506}};
    c.spec.transparentColour.red = 1, c.spec.transparentColour.green = 2, c.spec.transparentColour.blue = 3;
    c.spec.hasTransparentColour = true;
    cases.push_back(c);
  }
  {
    PngCase c{"interlaced RGBA", MakePng(9, 7, PNG_COLOR_TYPE_RGBA, 8, Bytes{}), {}};
    c.spec.interlaced = true;
    std::mt19937 rng(31);
    for (int i = 0; i < 9 * 7; ++i) {
      const uint32_t v = rng();
      // The bytes are taken from v so that the decoded pixel must equal v itself.
      const unsigned char r = v >> 16, g = v >> 8, b = v, a = v >> 24;
      c.spec.rows.insert(c.spec.rows.end(), {r, g, b, a});
      c.expected.push_back(v);
    }
    cases.push_back(c);
  }
  return cases;
}

}  // namespace

TEST(RASTER_PngDecoding, EveryColourTypeBecomesBGRAPixels) {
  for (const PngCase& c : PngCases()) {
    const Bytes png = EncodePng(c.spec);
    ASSERT_FALSE(png.empty()) << c.what;
    auto bitmap = DecodePng(png);
    ASSERT_NE(bitmap, nullptr) << c.what;
    ASSERT_EQ(bitmap->Width(), c.spec.width) << c.what;
    ASSERT_EQ(bitmap->Height(), c.spec.height) << c.what;
    for (int i = 0; i < c.spec.width * c.spec.height; ++i) {
      EXPECT_EQ(At(*bitmap, i % c.spec.width, i / c.spec.width), c.expected[size_t(i)])
          << c.what << " pixel " << i << std::hex << " 0x" << At(*bitmap, i % c.spec.width, i / c.spec.width);
    }
  }
}

// A larger image whose expected pixels are computed from their coordinates, so any row or column
// the decoder misplaces shows up.
TEST(RASTER_PngDecoding, EditorSizedRgbImageIsOpaqueEverywhere) {
  Bytes rows;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x)
      rows.insert(rows.end(), {(unsigned char)x, (unsigned char)y, (unsigned char)(x ^ y)});
  }
  auto bitmap = DecodePng(EncodePng(MakePng(400, 300, PNG_COLOR_TYPE_RGB, 8, rows)));
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->Width(), 400);
  ASSERT_EQ(bitmap->Height(), 300);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      const uint32_t expected =
          0xFF000000u | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | uint32_t((x ^ y) & 255);
      ASSERT_EQ(At(*bitmap, x, y), expected) << x << "," << y;
    }
  }
}

TEST(RASTER_PngDecoding, PixelBytesInMemoryAreBlueGreenRedAlpha) {
  auto bitmap = DecodePng(EncodePng(MakePng(1, 1, PNG_COLOR_TYPE_RGBA, 8, Bytes{10, 20, 30, 40})));
  ASSERT_NE(bitmap, nullptr);
  unsigned char bytes[4];
  std::memcpy(bytes, bitmap->PixelMemory(), 4);
  EXPECT_EQ(bytes[0], 30);
  EXPECT_EQ(bytes[1], 20);
  EXPECT_EQ(bytes[2], 10);
  EXPECT_EQ(bytes[3], 40);
}

TEST(RASTER_PngDecoding, BrokenDataYieldsNull) {
  PngSpec spec = MakePng(8, 8, PNG_COLOR_TYPE_RGB, 8, Bytes(8 * 8 * 3, 77));
  const Bytes png = EncodePng(spec);
  Bytes badSignature = png;
  badSignature[1] = 'X';
  EXPECT_EQ(DecodePng(badSignature), nullptr);
  // Seven bytes cannot hold the 8-byte signature.
  EXPECT_EQ(DecodePng(Bytes(png.begin(), png.begin() + 7)), nullptr);
  // Cut inside the image data.
  EXPECT_EQ(DecodePng(Bytes(png.begin(), png.end() - 20)), nullptr);
  EXPECT_EQ(RASTER_PngFromMemory(nullptr, 100), nullptr);
}

// A chunk claiming 1.7 GB in a 62-byte file: libpng skips chunks it does not keep by reading them, so the
// reader must end decoding at the first request past the data instead of feeding it anything.
TEST(RASTER_PngDecoding, ReadingPastTheEndEndsDecodingAtOnce) {
  Bytes png = EncodePng(MakePng(1, 1, PNG_COLOR_TYPE_RGB, 8, Bytes{1, 2, 3}));
  // The 8-byte signature and IHDR, which takes 25 bytes: length, type, 13 data bytes and CRC.
  const Bytes ihdrEnd(png.begin(), png.begin() + 8 + 25);
  Bytes huge = ihdrEnd;
  // A chunk header whose type starts with a lowercase letter, which marks the chunk as ancillary,
  // so libpng skips it by reading its declared length.
  huge.insert(huge.end(), {0x66, 0x66, 0x66, 0x66, 'q', 'm', 'X', 'x'});
  // 21 filler bytes bring the file to 33 + 8 + 21 = 62 bytes.
  huge.insert(huge.end(), 21, 7);
  EXPECT_EQ(DecodePng(huge), nullptr);

  // The error callback jumps back to the setjmp below, so the test can see that the second read
  // never returns.
  png_structp decoder = png_create_read_struct(
      PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); }, nullptr);
  ASSERT_NE(decoder, nullptr);
  raster_detail::PngMemoryReader reader{huge.data(), huge.size()};
  png_set_read_fn(decoder, &reader, raster_detail::ReadPngFromMemory);
  unsigned char out[64];
  // volatile keeps the value assigned before the longjmp readable after it.
  volatile int step = 0;
  if (!setjmp(png_jmpbuf(decoder))) {
    raster_detail::ReadPngFromMemory(decoder, out, 8);
    step = 1;
    raster_detail::ReadPngFromMemory(decoder, out, huge.size());  // 8 bytes more than are left
    step = 2;
  }
  EXPECT_EQ(step, 1) << "the request past the end must raise a decoding error";
  // The first read, which is in range, must still have copied the signature.
  EXPECT_EQ(std::memcmp(out, huge.data(), 8), 0);
  png_destroy_read_struct(&decoder, nullptr, nullptr);
}

TEST(RASTER_JpegDecoding, ColourAndGreyImages) {
  Bytes colour;
  for (int i = 0; i < 16 * 16; ++i) colour.insert(colour.end(), {200, 100, 50});
  auto bitmap = DecodeJpeg(EncodeJpeg(16, 16, 3, JCS_RGB, colour));
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->Width(), 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // JPEG is lossy, so the colour only has to be within 3 of 200, 100, 50 per channel, while
      // alpha must be 255 at every pixel.
      EXPECT_LE(ChannelDistance(At(*bitmap, x, y), 0xFFC86432), 3);
      EXPECT_EQ(At(*bitmap, x, y) >> 24, 255u);
    }
  }

  auto grey = DecodeJpeg(EncodeJpeg(8, 8, 1, JCS_GRAYSCALE, Bytes(64, 200)));
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(At(*grey, 3, 5), 0xFFC8C8C8u);
}

TEST(RASTER_JpegDecoding, OtherComponentCountsGiveTransparentBlackRows) {
  auto cmyk = DecodeJpeg(EncodeJpeg(8, 8, 4, JCS_CMYK, Bytes(8 * 8 * 4, 90)));
  ASSERT_NE(cmyk, nullptr);
  // Four-component data decodes to all-zero pixels instead of failing.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(cmyk->PixelMemory()[i], 0u);
}

TEST(RASTER_JpegDecoding, TruncatedDataEndsTheImage) {
  Bytes samples;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x)
      samples.insert(samples.end(), {(unsigned char)(x * 4), (unsigned char)(y * 4), 128});
  }
  const Bytes jpeg = EncodeJpeg(64, 64, 3, JCS_RGB, samples, 90);
  // Keeping 60 % of the file cuts into the scan data, yet a full 64 x 64 bitmap still comes back.
  const Bytes truncated(jpeg.begin(), jpeg.begin() + long(jpeg.size() * 6 / 10));
  auto bitmap = DecodeJpeg(truncated);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->Width(), 64);
  ASSERT_EQ(bitmap->Height(), 64);
  // Pixel (8, 2) was encoded as red 8 * 4 = 0x20, green 2 * 4 = 0x08 and blue 128 = 0x80. Quality
  // 90 and truncation allow a distance of 12.
  EXPECT_LE(ChannelDistance(At(*bitmap, 8, 2), 0xFF200880), 12);  // the decoded top is the picture
  // With no image data at all (cut inside the header) there is nothing to end: null.
  EXPECT_EQ(DecodeJpeg(Bytes(jpeg.begin(), jpeg.begin() + 40)), nullptr);
  EXPECT_EQ(DecodeJpeg(Bytes(jpeg.begin(), jpeg.begin() + 7)), nullptr);
}

TEST(RASTER_ImageDecoding, DestinationRule) {
  const Bytes png = EncodePng(MakePng(2, 1, PNG_COLOR_TYPE_RGB, 8, Bytes{10, 20, 30, 200, 100, 0}));
  const Bytes jpeg = EncodeJpeg(8, 8, 1, JCS_GRAYSCALE, Bytes(64, 200));

  // A given bitmap is resized and filled, and its address is returned; the 5 x 5 bitmap becomes 2
  // wide and then 8 wide.
  RASTER_MemBitmap given(5, 5);
  EXPECT_EQ(RASTER_PngFromMemory(png.data(), png.size(), &given), &given);
  EXPECT_EQ(given.Width(), 2);
  EXPECT_EQ(At(given, 1, 0), 0xFFC86400u);
  EXPECT_EQ(RASTER_JpegFromMemory(jpeg.data(), jpeg.size(), &given), &given);
  EXPECT_EQ(given.Width(), 8);

  FixedSizeBitmap fixed(3, 3);
  EXPECT_EQ(RASTER_PngFromMemory(png.data(), png.size(), &fixed), nullptr);
  EXPECT_EQ(RASTER_JpegFromMemory(jpeg.data(), jpeg.size(), &fixed), nullptr);

  // A draw bitmap that keeps a wider allocation: rows follow its row span.
  RASTER_SysBitmap wide(10, 10);
  // The system bitmap keeps its 10-pixel row span when shrunk to 2 x 1, so the decoder must write
  // each row at that span.
  ASSERT_EQ(RASTER_PngFromMemory(png.data(), png.size(), &wide), &wide);
  EXPECT_EQ(wide.RowSpan(), 10);
  EXPECT_EQ(RASTER_ReadPixel(&wide, 0, 0), 0xFF0A141Eu);
  EXPECT_EQ(RASTER_ReadPixel(&wide, 1, 0), 0xFFC86400u);
}

// Looks up resource 8 by type and id, reads its bytes and size, and checks that a wrong type, an
// unknown id or a null handle gives null or zero.
TEST(RASTER_Resources, GeneratedTableLookup) {
  const RASTER_Module module = RasterTestResources();
  const void* hello = RASTER_FindResource(module, 8, "txt");  // type names ignore case
  ASSERT_NE(hello, nullptr);
  const std::string text = "hello, resources\n";
  ASSERT_EQ(RASTER_SizeofResource(module, hello), text.size());
  EXPECT_EQ(std::memcmp(RASTER_LoadResource(module, hello), text.data(), text.size()), 0);
  EXPECT_EQ(RASTER_FindResource(module, 8, "PNG"), nullptr);
  EXPECT_EQ(RASTER_FindResource(module, 99, "TXT"), nullptr);
  EXPECT_EQ(RASTER_LoadResource(module, nullptr), nullptr);
  EXPECT_EQ(RASTER_SizeofResource(module, nullptr), 0u);
}

TEST(RASTER_Resources, DecodingFromAModule) {
  const RASTER_Module module = RasterTestResources();
  EXPECT_EQ(RASTER_PngFromResource(module, 7, nullptr), nullptr);   // not a PNG signature
  EXPECT_EQ(RASTER_PngFromResource(module, 9, nullptr), nullptr);   // shorter than 8 bytes
  EXPECT_EQ(RASTER_PngFromResource(module, 8, nullptr), nullptr);   // no PNG of that id
  EXPECT_EQ(RASTER_JpegFromResource(module, 7, nullptr), nullptr);  // "JPG" type, not JPEG data
  // An id with no resource at all.
  EXPECT_EQ(RASTER_PngFromResource(module, 123, nullptr), nullptr);
}

namespace {

// Writes the bytes to a file in the test's temporary directory and returns its path.
std::string WriteFile(const std::string& name, const Bytes& bytes) {
  const std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  return path;
}

}  // namespace

TEST(RASTER_FileLoaders, FilesAndTheRegistry) {
  const Bytes png = EncodePng(MakePng(2, 1, PNG_COLOR_TYPE_RGB, 8, Bytes{10, 20, 30, 200, 100, 0}));
  const Bytes jpeg = EncodeJpeg(8, 8, 1, JCS_GRAYSCALE, Bytes(64, 200));
  // The file names test extension matching: an uppercase .PNG, a .jpeg, and PNG data under .txt.
  const std::string pngPath = WriteFile("raster_test_image.PNG", png);
  const std::string jpegPath = WriteFile("raster_test_image.jpeg", jpeg);
  const std::string textPath = WriteFile("raster_test_image.txt", png);

  std::unique_ptr<RASTER_IBitmap> fromFile(RASTER_PngFromFile(pngPath.c_str()));
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(At(*fromFile, 1, 0), 0xFFC86400u);
  std::unique_ptr<RASTER_IBitmap> jpegFromFile(RASTER_JpegFromFile(jpegPath.c_str()));
  ASSERT_NE(jpegFromFile, nullptr);
  EXPECT_EQ(At(*jpegFromFile, 0, 0), 0xFFC8C8C8u);
  // Decoding the other format's file fails.
  EXPECT_EQ(RASTER_PngFromFile(jpegPath.c_str()), nullptr);
  EXPECT_EQ(RASTER_JpegFromFile(pngPath.c_str()), nullptr);
  EXPECT_EQ(RASTER_PngFromFile((testing::TempDir() + "no such file.png").c_str()), nullptr);
  EXPECT_EQ(RASTER_PngFromFile(nullptr), nullptr);

  RASTER_FileLoader* pngLoader = RASTER_FirstFileLoader();
  ASSERT_NE(pngLoader, nullptr);
  EXPECT_STREQ(pngLoader->description(), "PNG files (*.PNG)");
  RASTER_FileLoader* jpegLoader = pngLoader->next;
  ASSERT_NE(jpegLoader, nullptr);
  EXPECT_STREQ(jpegLoader->description(), "JPEG files (*.JPG;*.JPEG;*.JFIF)");
  EXPECT_EQ(jpegLoader->next, nullptr);

  // The second argument turns the extension check on: with it the .txt file is refused, and
  // without it the PNG data inside decodes.
  std::unique_ptr<RASTER_IBitmap> viaRegistry(pngLoader->load(pngPath.c_str(), true, nullptr));
  EXPECT_NE(viaRegistry, nullptr);  // ".PNG" in any letter case
  EXPECT_EQ(pngLoader->load(textPath.c_str(), true, nullptr), nullptr);
  std::unique_ptr<RASTER_IBitmap> unchecked(pngLoader->load(textPath.c_str(), false, nullptr));
  EXPECT_NE(unchecked, nullptr);
  std::unique_ptr<RASTER_IBitmap> jpegViaRegistry(jpegLoader->load(jpegPath.c_str(), true, nullptr));
  EXPECT_NE(jpegViaRegistry, nullptr);
  EXPECT_EQ(jpegLoader->load(pngPath.c_str(), true, nullptr), nullptr);
  EXPECT_EQ(pngLoader->load("folder.png/image", true, nullptr), nullptr);  // the suffix starts at the '/'

  // Static because the registry keeps its address after the test returns. Registering puts it in
  // front of the PNG loader.
  static RASTER_FileLoader extra{
      [](const char*, bool, RASTER_IBitmap*) -> RASTER_IBitmap* { return nullptr; }, [] { return "Extra"; },
      nullptr};
  RASTER_RegisterFileLoader(&extra);
  EXPECT_EQ(RASTER_FirstFileLoader(), &extra);
  EXPECT_EQ(extra.next, pngLoader);
}

namespace {

/// Recomputes every chunk's CRC so that corrupted chunk data reaches the decoder instead of being
/// refused at the checksum.
void FixChunkCrcs(Bytes* png) {
  // Chunks start after the 8-byte signature, and each takes its data length plus 12 for length,
  // type and CRC, so IHDR's 13 data bytes move the walk on by 25.
  size_t at = 8;
  while (at + 12 <= png->size()) {
    const size_t length =
        (size_t((*png)[at]) << 24) | ((*png)[at + 1] << 16) | ((*png)[at + 2] << 8) | (*png)[at + 3];
    // A length that runs past the end stops the walk, leaving that chunk's CRC and all later ones
    // as they are.
    if (length > png->size() - at - 12) return;
    // The PNG CRC covers the type and data, which are the length + 4 bytes after the length field.
    const uLong crc = crc32(0, png->data() + at + 4, uInt(length + 4));
    for (int i = 0; i < 4; ++i) (*png)[at + 8 + length + size_t(i)] = (unsigned char)(crc >> (24 - 8 * i));
    at += length + 12;
  }
}

// Applies 1 to 8 random edits past protectedPrefix: a bit flip, a random byte, a cut, an insertion
// or a removal. A cut can shrink the data to the prefix or one byte past it, which ends the edits.
Bytes Corrupt(const Bytes& valid, std::mt19937& rng, size_t protectedPrefix) {
  Bytes b = valid;
  const int edits = 1 + int(rng() % 8);
  for (int e = 0; e < edits && b.size() > protectedPrefix + 1; ++e) {
    const size_t at = protectedPrefix + rng() % (b.size() - protectedPrefix);
    switch (rng() % 5) {
      case 0:
        b[at] ^= (unsigned char)(1u << (rng() % 8));
        break;
      case 1:
        b[at] = (unsigned char)rng();
        break;
      case 2:
        b.resize(at);
        break;
      case 3:
        b.insert(b.begin() + long(at), (unsigned char)rng());
        break;
      default:
        b.erase(b.begin() + long(at));
        break;
    }
  }
  return b;
}

}  // namespace

// Random corruptions (fixed seeds) must give a bitmap or null, never a crash, hang or leak (the
// sanitizer build checks the last two).
TEST(RASTER_ImageDecoding, CorruptedImagesNeverCrash) {
  // The same RGBA image is encoded plain and interlaced, so both row paths meet damaged data.
  Bytes rgba;
  for (int i = 0; i < 24 * 20; ++i)
    rgba.insert(rgba.end(), {(unsigned char)(i * 3), (unsigned char)(i / 7), 90, 200});
  PngSpec spec = MakePng(24, 20, PNG_COLOR_TYPE_RGBA, 8, rgba);
  const Bytes png = EncodePng(spec);
  spec.interlaced = true;
  const Bytes interlaced = EncodePng(spec);
  Bytes rgb;
  for (int i = 0; i < 32 * 24; ++i)
    rgb.insert(rgb.end(), {(unsigned char)(i * 5), (unsigned char)(i / 3), 40});
  const Bytes jpeg = EncodeJpeg(32, 24, 3, JCS_RGB, rgb, 75);

  int decoded = 0;
  for (uint32_t seed = 0; seed < 300; ++seed) {
    std::mt19937 rng(seed);
    const Bytes& base = seed % 2 ? interlaced : png;
    // Every third seed may damage the signature; the others keep its 8 bytes so that the damage
    // reaches later chunks.
    Bytes broken = Corrupt(base, rng, seed % 3 == 0 ? 0 : 8);
    if (seed % 3 == 2) FixChunkCrcs(&broken);
    std::unique_ptr<RASTER_IBitmap> a(RASTER_PngFromMemory(broken.data(), broken.size()));
    if (a) {
      // A decoded bitmap must still respect the decoder's pixel limit.
      EXPECT_LE((long long)a->Width() * a->Height(), RASTER_kMaxImagePixels);
      ++decoded;
    }
    // Protecting two bytes keeps the JPEG start marker on three seeds in four, so the damage lands
    // in the headers and scan data.
    const Bytes brokenJpeg = Corrupt(jpeg, rng, seed % 4 == 0 ? 0 : 2);
    std::unique_ptr<RASTER_IBitmap> b(RASTER_JpegFromMemory(brokenJpeg.data(), brokenJpeg.size()));
    if (b) {
      EXPECT_LE((long long)b->Width() * b->Height(), RASTER_kMaxImagePixels);
      ++decoded;
    }
  }
  // At least one damaged file must still decode, so the loop is not only exercising early
  // rejections.
  EXPECT_GT(decoded, 0);
}

// Texts, profiles and Exif data are not needed for the pixels: they are skipped unread, so a small file
// cannot make the decoder allocate what such a chunk declares (libpng would take up to 2 GB for it).
TEST(RASTER_PngDecoding, AncillaryChunksAreSkippedUnread) {
  const Bytes plain = EncodePng(MakePng(2, 1, PNG_COLOR_TYPE_RGB, 8, Bytes{10, 20, 30, 200, 100, 0}));
  // Builds the signature and IHDR, then a chunk of the given type whose length field says declared
  // while it carries data, then the rest of the plain image.
  const auto withChunk = [&](const char* type, uint32_t declared, const Bytes& data) {
    Bytes png(plain.begin(), plain.begin() + 8 + 25);  // signature and IHDR
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back((unsigned char)(declared >> shift));
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    png.insert(png.end(), 4, 0);  // CRC, fixed below when the chunk is complete
    png.insert(png.end(), plain.begin() + 8 + 25, plain.end());
    FixChunkCrcs(&png);
    return png;
  };
  const Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'};
  for (const char* type : {"tEXt", "zTXt", "iTXt", "eXIf", "iCCP", "sPLT", "qmXx"}) {
    // With a truthful length, the chunk is skipped and the image decodes as plain.
    std::unique_ptr<RASTER_IBitmap> bitmap = DecodePng(withChunk(type, uint32_t(text.size()), text));
    ASSERT_NE(bitmap, nullptr) << type;
    EXPECT_EQ(At(*bitmap, 1, 0), 0xFFC86400u) << type;
    // A declared length past the end of the file stops FixChunkCrcs at this chunk, and decoding
    // must give null instead of trying to read that much.
    EXPECT_EQ(DecodePng(withChunk(type, 0x4E4E4E4E, text)), nullptr) << type << " declaring 1.3 GB";
  }
}
