#pragma once
// What each of the engine's quality levels (0 Low .. 3 Ultra) turns on in the picture. The
// settings page's status labels promise exactly these: anti-aliasing, sun shadows, tyre smoke
// and sparks, anisotropic filtering and sky reflections on car paint. Texture detail comes with
// the levels too. Every level keeps the generated roadside scenery: merged into a few draws it
// costs a Low frame about 5 % on a software rasteriser, and without it a weak machine (or the
// first race stepping itself down to Low) races through an empty plain.
namespace brim {

struct RenderQuality {
  int level = 0;
  int msaaSamples = 0;        // 0 = no multisampled target
  int shadowMapSize = 0;      // texels a side of each shadow map; 0 = no shadows
  int shadowSoftness = 0;     // 0 hard edges, 1 filtered (soft), 2 filtered and widened
  float shadowDistance = 0;   // metres around the camera's focus that cast and take shadows
  bool particles = false;     // tyre smoke and contact sparks
  int particleBudget = 4;     // most particles alive at once
  float anisotropy = 1.0f;    // 1 = plain trilinear filtering
  int mipLevelsDropped = 2;   // finest texture levels left unused (softer, cheaper textures)
  bool reflections = false;   // sky reflected on car paint
  // Where a software rasteriser smooths edges in a post pass instead of multisampling: the
  // share of the window's width and height the 3-D scene is drawn at, brought up to size by
  // that pass (the HUD stays sharp at full size), and whether it smooths long edges further.
  // There every pixel is shaded on the CPU, and 0.8 of each side is 0.64 of the pixels.
  float softwareScale = 1.0f;
  bool wideSmoothing = false;

  // Levels outside 0..3 are clamped, so a bad stored value still gives a working picture.
  static RenderQuality ForLevel(int level) {
    RenderQuality q;
    q.level = level < 0 ? 0 : level > 3 ? 3 : level;
    switch (q.level) {
      case 0: break;
      case 1:
        q.particleBudget = 64;
        q.mipLevelsDropped = 1;
        q.shadowMapSize = 1024;
        q.shadowDistance = 40.0f;
        q.anisotropy = 4.0f;
        break;
      case 2:
        q.msaaSamples = 2;
        q.shadowMapSize = 2048;
        q.shadowSoftness = 1;
        q.shadowDistance = 70.0f;
        q.particles = true;
        q.particleBudget = 256;
        q.mipLevelsDropped = 0;
        q.anisotropy = 8.0f;
        q.reflections = true;
        q.softwareScale = 0.8f;
        break;
      default:
        q.msaaSamples = 4;
        // Twice High's reach at the same map size: still things' shadows are kept between
        // frames, so a bigger map would buy only memory.
        q.shadowMapSize = 2048;
        q.shadowSoftness = 2;
        q.shadowDistance = 120.0f;
        q.particles = true;
        q.particleBudget = 1024;
        q.mipLevelsDropped = 0;
        q.anisotropy = 16.0f;
        q.reflections = true;
        q.softwareScale = 0.8f;
        q.wideSmoothing = true;
        break;
    }
    return q;
  }
};

}  // namespace brim
