// The built plug-in DLL carries every image of img/resources.list as an RC resource of the listed type and
// id, byte for byte, and no other resources of those types. Loaded as a data file: no plug-in code runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Parses the resource list (id, type and file per line, '#' starting a comment) and checks the
// DLL, loaded as a data file, against it. Each entry must be found by integer id and type name and
// match its file's size and bytes. Enumerating each listed type must yield exactly the listed ids.
// ListedResource holds one parsed line; CollectId is the enumeration callback that fills a
// std::set passed through the LONG_PTR argument.
struct ListedResource {
  int id;
  std::string type;
  std::string file;
};

std::vector<ListedResource> ReadResourceList(const std::string& path) {
  std::vector<ListedResource> list;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // Lines with fewer than three fields or a non-numeric id fail extraction and are skipped, so
    // blank and comment-only lines add nothing; fields after the third are ignored.
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    ListedResource r;
    if (fields >> r.id >> r.type >> r.file) list.push_back(r);
  }
  return list;
}

std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

BOOL CALLBACK CollectId(HMODULE, LPCSTR, LPSTR name, LONG_PTR ids) {
  // Resources named by string instead of an integer id are left out of the set; returning TRUE
  // keeps the enumeration going.
  if (IS_INTRESOURCE(name))
    reinterpret_cast<std::set<int>*>(ids)->insert(int(reinterpret_cast<uintptr_t>(name)));
  return TRUE;
}

TEST(PluginResources, EveryListedImageIsAnRcResourceOfTheDll) {
  const char* plugin = std::getenv("QM_WINDOWS_PLUGIN");
  ASSERT_NE(plugin, nullptr) << "QM_WINDOWS_PLUGIN names the plug-in to inspect";
  HMODULE module = LoadLibraryExA(plugin, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << plugin;

  const std::vector<ListedResource> listed = ReadResourceList(QM_RESOURCE_LIST);
  ASSERT_FALSE(listed.empty());
  std::map<std::string, std::set<int>> expectedIds;
  for (const ListedResource& r : listed) {
    expectedIds[r.type].insert(r.id);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(r.id), r.type.c_str());
    ASSERT_NE(found, nullptr) << r.id << " " << r.type << " " << r.file;
    const std::string expected = FileBytes(std::string(QM_RESOURCE_DIR) + "/" + r.file);
    // A missing or unreadable file reads as empty and fails here, so it cannot match a zero-size
    // resource.
    ASSERT_FALSE(expected.empty()) << r.file;
    ASSERT_EQ(SizeofResource(module, found), expected.size()) << r.file;
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    ASSERT_NE(data, nullptr);
    // Only the expected length is compared, already checked equal to the resource size.
    EXPECT_EQ(std::string(data, expected.size()), expected) << r.file;
  }
  // Any extra id of a listed type makes present differ from ids; types absent from the list are
  // not enumerated.
  for (const auto& [type, ids] : expectedIds) {
    std::set<int> present;
    EnumResourceNamesA(module, type.c_str(), CollectId, reinterpret_cast<LONG_PTR>(&present));
    EXPECT_EQ(present, ids) << type;
  }
  FreeLibrary(module);
}

}  // namespace
