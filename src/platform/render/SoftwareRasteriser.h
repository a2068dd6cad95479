#pragma once
// Whether a GL_RENDERER string names a rasteriser that runs on the CPU: Mesa's llvmpipe,
// softpipe and swrast, SwiftShader, Microsoft's basic renderer and the like. There every
// sample and texel costs the same as the shader's arithmetic, so the picture is made another
// way (post-pass anti-aliasing) and the quality pick starts lower. Header only: the headless
// app asks too, without linking the renderer.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace brim {

inline bool IsSoftwareRasteriser(std::string_view glRenderer) {
  std::string r(glRenderer);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader",
                           "microsoft basic render", "gdi generic"})
    if (r.find(name) != std::string::npos) return true;
  return false;
}

}  // namespace brim
