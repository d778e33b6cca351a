// Turning the user's words into plug-in settings: programs and parameters by name or index, values by
// display text or normalised number.
#pragma once

#include <string>

#include "tools/vsthost/PluginInstance.h"

namespace vsthost {

/// The program named by text: an index (0-based) or a program name (case-insensitive).
/// Throws HostError naming the text when there is no such program.
int FindProgram(PluginInstance& plugin, const std::string& text);

/// The parameter named by text: a parameter name (case-insensitive) or an index.
/// Throws HostError naming the text when there is no such parameter.
int FindParameter(PluginInstance& plugin, const std::string& text);

/// The normalised value (0..1) at which the parameter shows the given text. A display text match wins
/// (case-insensitive, with or without the unit label; numbers compare by value, so "2.5" finds "2.50", and a
/// number between two display steps finds the point where the display passes it);
/// otherwise a number in 0..1 is taken as the normalised value. Leaves the parameter as it found it.
/// Throws HostError naming the value and the parameter when neither applies.
float ResolveParameterValue(PluginInstance& plugin, int index, const std::string& text);

/// Applies one NAME=VALUE assignment (see FindParameter and ResolveParameterValue).
void ApplyAssignment(PluginInstance& plugin, const std::string& assignment);

}  // namespace vsthost
