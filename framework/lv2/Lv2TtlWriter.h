// Writes an effect's LV2 bundle description from its parameter table and programs: manifest.ttl, the
// plug-in's .ttl (ports, UI) and presets.ttl (one preset per program, port values and state chunk).
#pragma once

#include <string>

#include "framework/lv2/Lv2Effect.h"

class IPluginBase;

struct Lv2BundleFiles {
  std::string folder;     ///< where the .ttl files go (the bundle folder)
  std::string dspBinary;  ///< the plug-in module's file name inside the bundle
  std::string uiBinary;   ///< the UI module's file name inside the bundle
};

/// Writes the three .ttl files. plugin is a fresh instance of the effect; its programs are loaded one after
/// the other to read them. Returns false with a message naming the file at fault.
bool WriteLv2Bundle(const Lv2Effect& effect, IPluginBase& plugin, const Lv2BundleFiles& files,
                    std::string* error);
