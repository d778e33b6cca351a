// Saving and loading an instance's state: the plug-in's own chunk as raw bytes, and the standard VST 2
// program (.fxp) and bank (.fxb) files that carry presets between hosts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vsthost/PluginInstance.h"

namespace vsthost {

enum class StateFormat {
  Chunk,  // the bytes of effGetChunk (bank), exactly as the plug-in gives them
  Fxp,    // "CcnK" program file: parameter values (FxCk) or a program chunk (FPCh)
  Fxb,    // "CcnK" bank file: every program's values (FxBk) or a bank chunk (FBCh)
};

/// The instance's state in the given format. The chunk variants of .fxp/.fxb are written for plug-ins that
/// keep their state in chunks (effFlagsProgramChunks), the parameter variants otherwise. Throws HostError
/// when the plug-in gives no chunk for the raw format.
std::vector<uint8_t> SaveState(PluginInstance& plugin, StateFormat format);

/// Loads a state into the instance; the format is recognised from the bytes ("CcnK" files, else a raw
/// chunk). source names the bytes in errors. Throws HostError for a malformed or truncated file, a file made
/// for another plug-in or parameter count, or a chunk the plug-in refuses. Returns the format found.
StateFormat LoadState(PluginInstance& plugin, const std::vector<uint8_t>& bytes, const std::string& source);

/// Whole-file helpers whose errors name the file.
std::vector<uint8_t> ReadFileBytes(const std::string& path, const std::string& what);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace vsthost
