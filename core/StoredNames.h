#pragma once

// Names that files, folders, host sessions and scripts on users' machines
// already carry. The product's formats were fixed while it was called KITE EQ;
// renaming any of these would orphan presets, saved sessions, settings and
// the scripts that set the variables, so they keep that name while every
// class of the program is called Vela.
namespace StoredNames
{
// User presets: "<documents>/KITE EQ/Presets/<name>.kitepreset", an XML
// document whose root element is "KitePreset".
inline constexpr const char* presetProductFolder = "KITE EQ";
inline constexpr const char* presetFolder = "Presets";
inline constexpr const char* presetExtension = ".kitepreset";
inline constexpr const char* presetRootElement = "KitePreset";

// The host state's property that names the loaded preset.
inline constexpr const char* presetNameProperty = "kitePresetName";

// The editor's own folder below the configuration folder (the tutorial marker).
inline constexpr const char* configFolder = "kiteeq";

// Environment variables: any value of the first keeps the software renderer,
// "1" in the second lets OpenGL buffer swaps wait for the vertical blank.
inline constexpr const char* noOpenGlVariable = "KITEEQ_NO_GL";
inline constexpr const char* glVsyncVariable = "KITE_GL_VSYNC";
} // namespace StoredNames
