/*
 * Converts a plug-in instance's state to and from bytes. The formats are the raw bank chunk and
 * the big-endian "CcnK" program (.fxp) and bank (.fxb) layouts. Saving builds the file in an
 * FxWriter and leaves the header's size field zero until FinishFx patches in the final length; a
 * parameter bank nests one complete program file per program. Loading first parses the whole file
 * into an FxContent through an FxReader that throws HostError on any short read, and only then
 * calls the plug-in's setters, so a bad file throws before any state changes. The file helpers
 * read or write whole files and name the path in every error.
 */
#include "tools/vsthost/StateFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/vsthost/HostError.h"

namespace vsthost {
namespace {

// Packs four characters with the first in the top byte, so "CcnK" yields the same number that
// FxReader::U32 reads from those four bytes; the fifth array element is the terminator and is
// ignored.
constexpr uint32_t FourCC(const char (&text)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) | static_cast<uint8_t>(text[3]);
}

constexpr uint32_t kChunkMagic = FourCC("CcnK");
constexpr uint32_t kProgramParams = FourCC("FxCk");
constexpr uint32_t kProgramChunk = FourCC("FPCh");
constexpr uint32_t kBankParams = FourCC("FxBk");
constexpr uint32_t kBankChunk = FourCC("FBCh");
// Fixed width of the name field, so Text keeps at most 27 characters and pads with zeros.
constexpr size_t kProgramNameBytes = 28;
constexpr size_t kBankReservedBytes = 124;  // after currentProgram in a version 2 bank header

// Big-endian writer for the "CcnK" formats.
class FxWriter {
 public:
  // Appends the most significant byte first.
  void U32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) mBytes.push_back(static_cast<uint8_t>(v >> shift));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  // Stores the float's bit pattern unchanged, so values round-trip exactly through F32 on the
  // reader.
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    U32(bits);
  }
  // Always appends exactly bytes bytes, so bytes must be at least 1: a 30-character name in 28
  // bytes keeps 27 characters and one zero, and a 5-character name gets 23 zeros.
  void Text(const std::string& text, size_t bytes) {
    const size_t n = std::min(text.size(), bytes - 1);  // always terminated
    mBytes.insert(mBytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    mBytes.insert(mBytes.end(), bytes - n, 0);
  }
  void Bytes(const std::vector<uint8_t>& data) { mBytes.insert(mBytes.end(), data.begin(), data.end()); }
  size_t Size() const { return mBytes.size(); }
  // Overwrites four bytes already written at offset at, big-endian; at + 4 must not exceed Size().
  void PatchU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) mBytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  }
  // Moves the buffer out, so it is called once, after the last write.
  std::vector<uint8_t> Take() { return std::move(mBytes); }

 private:
  std::vector<uint8_t> mBytes;
};

// Big-endian reader; every read past the end is a truncated file.
class FxReader {
 public:
  // Keeps references to bytes and source, so both must outlive the reader.
  FxReader(const std::vector<uint8_t>& bytes, const std::string& source) : mBytes(bytes), mSource(source) {}
  uint32_t U32() {
    Need(4);
    uint32_t v = 0;
    // Most significant byte first, mirroring FxWriter::U32.
    for (int i = 0; i < 4; ++i) v = (v << 8) | mBytes[mPos++];
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() {
    const uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
  }
  std::string Text(size_t bytes) {
    Need(bytes);
    const char* begin = reinterpret_cast<const char*>(mBytes.data() + mPos);
    mPos += bytes;
    // Consumes the full field width but ends the string at the first zero, so a name filling all
    // 28 bytes with no terminator is still bounded.
    return std::string(begin, strnlen(begin, bytes));
  }
  std::vector<uint8_t> Bytes(int32_t count) {
    // count comes from the file; a negative value is rejected before the cast to size_t would make
    // it huge.
    if (count < 0) Fail("has a negative chunk size");
    Need(static_cast<size_t>(count));
    std::vector<uint8_t> data(mBytes.begin() + static_cast<std::ptrdiff_t>(mPos),
                              mBytes.begin() + static_cast<std::ptrdiff_t>(mPos) + count);
    mPos += static_cast<size_t>(count);
    return data;
  }
  void Skip(size_t bytes) {
    Need(bytes);
    mPos += bytes;
  }
  [[noreturn]] void Fail(const std::string& what) const { throw HostError("'" + mSource + "' " + what); }

 private:
  void Need(size_t bytes) const {
    // Compares against the remaining bytes rather than computing mPos + bytes, which cannot
    // overflow because mPos never passes the end. With 10 bytes and mPos 8, Need(4) fails since 4
    // > 2.
    if (bytes > mBytes.size() - mPos) Fail("is truncated (" + std::to_string(mBytes.size()) + " bytes)");
  }
  const std::vector<uint8_t>& mBytes;
  const std::string& mSource;
  size_t mPos = 0;
};

// Writes the fields in the order ReadFxHeader reads them: magic, size, fx kind, format version,
// plug-in id and plug-in version.
void WriteFxHeader(FxWriter& out, uint32_t fxMagic, int32_t formatVersion, PluginInstance& plugin) {
  out.U32(kChunkMagic);
  out.U32(0);  // byte size, patched once the content is known
  out.U32(fxMagic);
  out.I32(formatVersion);
  out.I32(plugin.UniqueId());
  out.I32(plugin.Version());
}

// Must run after all content is written. A parameter program with 2 parameters is 24 header + 4
// count + 28 name + 8 values = 64 bytes, so the size field holds 56.
std::vector<uint8_t> FinishFx(FxWriter& out) {
  out.PatchU32(4, static_cast<uint32_t>(out.Size() - 8));  // counts the bytes after the size field
  return out.Take();
}

// When the plug-in reports no chunk support, the error suggests .fxp or .fxb, which then fall back
// to parameter values.
std::vector<uint8_t> RequireChunk(PluginInstance& plugin, bool bank) {
  std::vector<uint8_t> chunk = plugin.GetChunk(bank);
  if (chunk.empty()) {
    throw HostError("plug-in '" + plugin.Path() + "' gives no state chunk" +
                    (plugin.HasChunks() ? "" : "; save a .fxp or .fxb file instead (--fxp, --fxb)"));
  }
  return chunk;
}

// FxCk program body: the parameter count, the name, then one float per parameter in index order.
void WriteProgramParams(FxWriter& out, PluginInstance& plugin) {
  WriteFxHeader(out, kProgramParams, 1, plugin);
  out.I32(plugin.NumParams());
  out.Text(plugin.ProgramName(), kProgramNameBytes);
  for (int i = 0; i < plugin.NumParams(); ++i) out.F32(plugin.GetParam(i));
}

// Chunk plug-ins get an FPCh program that holds the program chunk (GetChunk with bank false)
// preceded by its length; other plug-ins get FxCk parameter values.
std::vector<uint8_t> SaveFxp(PluginInstance& plugin) {
  FxWriter out;
  if (plugin.HasChunks()) {
    WriteFxHeader(out, kProgramChunk, 1, plugin);
    out.I32(plugin.NumParams());
    out.Text(plugin.ProgramName(), kProgramNameBytes);
    const std::vector<uint8_t> chunk = RequireChunk(plugin, false);
    out.I32(static_cast<int32_t>(chunk.size()));
    out.Bytes(chunk);
  } else {
    WriteProgramParams(out, plugin);
  }
  return FinishFx(out);
}

std::vector<uint8_t> SaveFxb(PluginInstance& plugin) {
  FxWriter out;
  // Remembered because the parameter path switches programs to read each one, and restores this
  // one afterwards.
  const int current = plugin.Program();
  WriteFxHeader(out, plugin.HasChunks() ? kBankChunk : kBankParams, 2, plugin);
  out.I32(plugin.NumPrograms());
  out.I32(current);
  // A zero-filled reserved area that keeps the version 2 header layout.
  out.Bytes(std::vector<uint8_t>(kBankReservedBytes, 0));
  if (plugin.HasChunks()) {
    const std::vector<uint8_t> chunk = RequireChunk(plugin, true);
    out.I32(static_cast<int32_t>(chunk.size()));
    out.Bytes(chunk);
  } else {
    // Each program becomes a complete nested FxCk file with its own header and size, which is the
    // form ReadFx expects inside a bank.
    for (int p = 0; p < plugin.NumPrograms(); ++p) {
      plugin.SetProgram(p);
      FxWriter program;
      WriteProgramParams(program, plugin);
      out.Bytes(FinishFx(program));
    }
    plugin.SetProgram(current);
  }
  return FinishFx(out);
}

// A parsed "CcnK" file. The whole file is read and checked before anything reaches the plug-in, so a
// malformed or truncated file changes nothing.
struct FxProgram {
  std::string name;
  std::vector<float> values;
};

struct FxContent {
  // The fx magic from the header; it decides which of the other fields are filled.
  uint32_t kind = 0;
  std::vector<FxProgram> programs;  // FxCk: one; FxBk: one per program
  std::vector<uint8_t> chunk;       // FPCh, FBCh
  // Set only for banks.
  int32_t currentProgram = 0;
};

// Reads one "CcnK" header and returns its fx magic.
uint32_t ReadFxHeader(FxReader& in, PluginInstance& plugin) {
  if (in.U32() != kChunkMagic) in.Fail("is not a VST 2 preset file (no 'CcnK' magic)");
  in.U32();  // byte size: writers disagree on what it counts, so the content's own sizes are used instead
  const uint32_t fxMagic = in.U32();
  if (fxMagic != kProgramParams && fxMagic != kProgramChunk && fxMagic != kBankParams &&
      fxMagic != kBankChunk) {
    in.Fail("has unknown preset kind '" + FourCharacters(static_cast<int32_t>(fxMagic)) + "'");
  }
  in.I32();  // format version
  const int32_t fxId = in.I32();
  // Rejects a file from a different plug-in before any content is read.
  if (fxId != plugin.UniqueId()) {
    in.Fail("was saved from plug-in '" + FourCharacters(fxId) + "', not from this one ('" +
            FourCharacters(plugin.UniqueId()) + "')");
  }
  in.I32();  // the plug-in version it was saved from
  return fxMagic;
}

FxProgram ReadProgramParams(FxReader& in, PluginInstance& plugin) {
  const int32_t numParams = in.I32();
  // Requires an exact count, so a program with more or fewer parameters is refused rather than
  // partly applied.
  if (numParams != plugin.NumParams()) {
    in.Fail("holds " + std::to_string(numParams) + " parameters; the plug-in has " +
            std::to_string(plugin.NumParams()));
  }
  FxProgram program;
  program.name = in.Text(kProgramNameBytes);
  for (int i = 0; i < numParams; ++i) program.values.push_back(in.F32());
  return program;
}

FxContent ReadFx(FxReader& in, PluginInstance& plugin) {
  FxContent content;
  content.kind = ReadFxHeader(in, plugin);
  if (content.kind == kProgramParams) {
    content.programs.push_back(ReadProgramParams(in, plugin));
  } else if (content.kind == kProgramChunk) {
    in.I32();                    // parameter count, informative only
    in.Skip(kProgramNameBytes);  // the chunk carries its own name
    // The length is read first and then exactly that many bytes; a negative or too large length
    // throws.
    content.chunk = in.Bytes(in.I32());
  } else {
    const int32_t numPrograms = in.I32();
    content.currentProgram = in.I32();  // version 1 files keep zeros here
    in.Skip(kBankReservedBytes);
    // A bank may hold fewer programs than the plug-in but not more. For parameter banks, 8
    // programs loaded into a 16-program plug-in fill programs 0 to 7 and leave the rest untouched.
    if (numPrograms < 0 || numPrograms > plugin.NumPrograms()) {
      in.Fail("holds " + std::to_string(numPrograms) + " programs; the plug-in has " +
              std::to_string(plugin.NumPrograms()));
    }
    if (content.kind == kBankChunk) {
      content.chunk = in.Bytes(in.I32());
    } else {
      for (int p = 0; p < numPrograms; ++p) {
        // Each bank entry is a nested program file and must carry the same plug-in id.
        if (ReadFxHeader(in, plugin) != kProgramParams) in.Fail("has a bank entry that is not a program");
        content.programs.push_back(ReadProgramParams(in, plugin));
      }
      // An out-of-range current program falls back to 0 instead of failing. Chunk banks keep the
      // value unchecked, but LoadFx does not use it for them.
      if (content.currentProgram < 0 || content.currentProgram >= numPrograms) content.currentProgram = 0;
    }
  }
  return content;
}

// Sets parameters by index in file order; ReadProgramParams has already matched the count to the
// plug-in.
void ApplyProgram(PluginInstance& plugin, const FxProgram& program) {
  for (size_t i = 0; i < program.values.size(); ++i) plugin.SetParam(static_cast<int>(i), program.values[i]);
  plugin.SetProgramName(program.name);  // after the values: some plug-ins capture the program on renaming
}

StateFormat LoadFx(PluginInstance& plugin, const std::vector<uint8_t>& bytes, const std::string& source) {
  FxReader in(bytes, source);
  const FxContent content = ReadFx(in, plugin);
  const bool bank = content.kind == kBankParams || content.kind == kBankChunk;
  // Chunk kinds pass the bytes to the plug-in as a bank or a program chunk according to bank, and
  // a refusal is reported with the file's name.
  if (content.kind == kProgramChunk || content.kind == kBankChunk) {
    if (!plugin.SetChunk(bank, content.chunk)) in.Fail("holds a state chunk the plug-in refused");
  } else if (!bank) {
    // ReadFx always stores exactly one program for FxCk, so front() has an element.
    ApplyProgram(plugin, content.programs.front());
  } else {
    // Selects each program before filling it, then reselects the file's current program; an empty
    // bank leaves the selection as it was.
    for (size_t p = 0; p < content.programs.size(); ++p) {
      plugin.SetProgram(static_cast<int>(p));
      ApplyProgram(plugin, content.programs[p]);
    }
    if (!content.programs.empty()) plugin.SetProgram(content.currentProgram);
  }
  return bank ? StateFormat::Fxb : StateFormat::Fxp;
}

}  // namespace

std::vector<uint8_t> SaveState(PluginInstance& plugin, StateFormat format) {
  switch (format) {
    case StateFormat::Fxp:
      return SaveFxp(plugin);
    case StateFormat::Fxb:
      return SaveFxb(plugin);
    // Falls out of the switch: the raw format is the bank chunk exactly as the plug-in gives it.
    case StateFormat::Chunk:
      break;
  }
  return RequireChunk(plugin, true);
}

StateFormat LoadState(PluginInstance& plugin, const std::vector<uint8_t>& bytes, const std::string& source) {
  if (bytes.empty()) throw HostError("'" + source + "' is empty");
  // Anything that does not start with the magic, including files shorter than four bytes, is
  // handed to the plug-in whole as a bank chunk.
  const bool fxFile = bytes.size() >= 4 && std::memcmp(bytes.data(), "CcnK", 4) == 0;
  if (!fxFile) {
    if (!plugin.SetChunk(true, bytes))
      throw HostError("the plug-in refused the state chunk in '" + source + "'");
    return StateFormat::Chunk;
  }
  return LoadFx(plugin, bytes, source);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path, const std::string& what) {
  std::error_code error;
  // Checked before fopen, since opening a directory for reading can succeed and fail only later
  // with a less clear error; the error_code overload keeps this check from throwing.
  if (std::filesystem::is_directory(path, error)) {
    throw HostError("cannot read " + what + " '" + path + "': it is a directory");
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw HostError("cannot read " + what + " '" + path + "': " + std::strerror(errno));
  std::vector<uint8_t> bytes;
  // Reads in 64 KiB blocks on the stack and appends each one until fread returns 0, either at end
  // of file or on error.
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  // ferror tells a read error apart from end of file, since both end the loop.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw HostError("cannot read " + what + " '" + path + "': read error");
  return bytes;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw HostError("cannot write '" + path + "': " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose is checked as well, because buffered data is flushed there and a write failure can
  // appear only at close.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) throw HostError("cannot write '" + path + "': " + std::strerror(errno));
}

}  // namespace vsthost
