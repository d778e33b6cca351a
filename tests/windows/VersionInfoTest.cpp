// The version resource of the shipped Windows files: what Explorer's properties and hosts' plug-in
// managers show (product, version, vendor, description).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Reads a file's version resource: the fixed VS_FIXEDFILEINFO block for the numeric version and
// file type, and the 040904b0 string table for names. Read fills VersionStrings, setting found
// only once the fixed block is reached, and Query fetches one string from that table. The test
// compares every field with the build's QM_VERSION macros and the expected names, for both the DLL
// and the host executable.
struct VersionStrings {
  bool found = false;
  std::string product, productVersion, fileVersion, company, description, originalName;
  DWORD fileVersionMs = 0, fileVersionLs = 0, fileType = 0;
};

std::string Query(std::vector<char>& block, const char* name) {
  char* value = nullptr;
  UINT length = 0;
  const std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
  // A missing key or empty value gives an empty string, so an absent field fails the comparison
  // like a wrong one.
  if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0) {
    return "";
  }
  // length may include the terminating null; strnlen stops at the first null within length.
  return std::string(value, strnlen(value, length));
}

VersionStrings Read(const char* file) {
  VersionStrings result;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(file, &handle);
  // Size 0 means no version resource or an unreadable file; found stays false, and the test's
  // assertion catches it.
  if (size == 0) return result;
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(file, 0, size, block.data())) return result;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root path "\\" returns the fixed info block.
  if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length)) return result;
  result.found = true;
  result.fileVersionMs = fixed->dwFileVersionMS;
  result.fileVersionLs = fixed->dwFileVersionLS;
  result.fileType = fixed->dwFileType;
  result.product = Query(block, "ProductName");
  result.productVersion = Query(block, "ProductVersion");
  result.fileVersion = Query(block, "FileVersion");
  result.company = Query(block, "CompanyName");
  result.description = Query(block, "FileDescription");
  result.originalName = Query(block, "OriginalFilename");
  return result;
}

TEST(VersionInfo, ThePluginAndVsthostNameProductVersionVendorAndThemselves) {
  const struct {
    const char* file;
    const char* name;
    DWORD type;
    const char* description;
  } cases[] = {
      {QM_PLUGIN_FILE, "Quillmarrow2.dll", VFT_DLL, "Quillmarrow 2 stereo reverb (VST 2 plug-in)"},
      {QM_VSTHOST_FILE, "vsthost.exe", VFT_APP, "vsthost, a command-line VST 2 host"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const VersionStrings info = Read(c.file);
    ASSERT_TRUE(info.found);
    EXPECT_EQ(info.product, "Quillmarrow 2");
    EXPECT_EQ(info.company, "Orvantil");
    EXPECT_EQ(info.productVersion, QM_VERSION);
    EXPECT_EQ(info.fileVersion, QM_VERSION);
    EXPECT_EQ(info.description, c.description);
    EXPECT_EQ(info.originalName, c.name);
    EXPECT_EQ(info.fileType, c.type);
    // Major in the high word and minor in the low word of MS, patch in the high word of LS:
    // version 2.1.3 gives 0x00020001 and 0x00030000.
    EXPECT_EQ(info.fileVersionMs, DWORD(QM_VERSION_MAJOR << 16 | QM_VERSION_MINOR));
    EXPECT_EQ(info.fileVersionLs, DWORD(QM_VERSION_PATCH << 16));
  }
}

}  // namespace
