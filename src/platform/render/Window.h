#pragma once
// The game window and its OpenGL 3.3 core context. Events are the app's business: it polls
// SDL itself and asks the window only for what it needs (size, fullscreen, swap).
#include <memory>
#include <string>

struct SDL_Window;

namespace brim {

struct WindowOptions {
  std::string title = "Brimvolt";
  int width = 1280;
  int height = 720;
  bool resizable = true;
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;
  int msaaSamples = 0;  // 0 = off; costly on software rasterisers
  // Shrinks the size (keeping its shape) to fit the display's usable area, frame included.
  bool fitToDisplay = false;
};

struct WindowSize {
  int width = 0, height = 0;
  bool operator==(const WindowSize&) const = default;
};
// The largest size of the wanted shape, at most `wanted`, whose window with its frame fits
// the usable area (the screen less task bars); never below `minimum` (the shape kept).
WindowSize FitWindow(WindowSize wanted, WindowSize usable, WindowSize minimum);
// The size the game lays out for, in window units: the size the system reports, except
// that a fullscreen window is as large as its display (without a window manager SDL can go
// on reporting the size asked for before the switch).
WindowSize LayoutSize(WindowSize reported, bool fullscreen, WindowSize display);

class Window {
 public:
  // Returns null, with a message that names --headless and xvfb-run, when there is no display
  // or no OpenGL 3.3 core. Brings up SDL video itself when the app has not.
  // A fallback to SDL's "offscreen" or "dummy" driver counts as "no display" unless that driver
  // was asked for by name (SDL_VIDEODRIVER), as tests and benchmarks do.
  static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error);
  // Every GL object (meshes, textures, renderers) must be gone before the window is.
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  // Window size in screen coordinates (what mouse events use).
  int width() const;
  int height() const;
  // Framebuffer size in pixels; differs from width()/height() on high-density screens.
  int drawableWidth() const;
  int drawableHeight() const;

  bool SetFullscreen(bool on);
  bool fullscreen() const;
  // The window's size as laid out (see LayoutSize) and its display's full size.
  WindowSize layoutSize() const;
  WindowSize displaySize() const;
  bool vsync() const { return vsync_; }
  // The refresh rate of the display the window is on, in Hz; 0 when the display gives none.
  int refreshRate() const;
  void Swap();

  const std::string& glVersion() const { return glVersion_; }
  const std::string& glRenderer() const { return glRenderer_; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool ownsVideo_ = false;
  bool vsync_ = false;
  void* lastFrame_ = nullptr;  // the fence of the frame shown last (a GLsync)
  std::string glVersion_;
  std::string glRenderer_;
};

}  // namespace brim
