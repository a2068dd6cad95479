/*
 * Opens the game's SDL window with its OpenGL context, reports its sizes and presents its frames.
 * Create builds the object in stages (video, attributes, window, context), and the destructor
 * undoes just the stages that were reached, so a failure at any stage can simply return null.
 * FitWindow and LayoutSize are plain arithmetic with no SDL calls; Create uses the first to choose
 * the opening size, layoutSize the second to report the size in use. Swap carries one fence from
 * each frame to the next to bound how far the CPU runs ahead.
 */
#include "platform/render/Window.h"

#include <SDL.h>
#include "platform/render/GL.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Log.h"

namespace brim {
namespace {
constexpr const char* kAdvice =
    ". Use --headless to run without a window, or run under xvfb-run -a for a virtual display.";

// The reason goes in the middle of the sentence, so callers pass a fragment without a full stop;
// kAdvice supplies it. A null `error` drops the message.
void Fail(std::string* error, const std::string& reason) {
  if (error) *error = "Cannot open the game window: " + reason + kAdvice;
}

// SDL quietly falls back to its invisible drivers when no display answers; a player would get
// a game nobody can see, so that only counts when the driver was named on purpose.
bool DriverWasAskedFor(const char* driver) {
  const char* env = SDL_getenv("SDL_VIDEODRIVER");
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  // A substring match, so a list such as "x11,dummy" counts as naming "dummy".
  return (env && std::strstr(env, driver)) || (hint && std::strstr(hint, driver));
}
}  // namespace

WindowSize FitWindow(WindowSize wanted, WindowSize usable, WindowSize minimum) {
  // Sizes of zero or less would break the divisions below; with no usable area known, the wanted
  // size stands.
  if (wanted.width <= 0 || wanted.height <= 0 || usable.width <= 0 || usable.height <= 0) return wanted;
  // Room for a title bar and borders the window manager adds round the window.
  constexpr int kFrameW = 16, kFrameH = 48;
  // The tighter side decides. For 1280x720 in a usable 1280x680, the width allows 1264/1280 = 0.99
  // and the height 632/720 = 0.878, so the window opens at 1124x632.
  const double room = std::min(static_cast<double>(usable.width - kFrameW) / wanted.width,
                               static_cast<double>(usable.height - kFrameH) / wanted.height);
  if (room >= 1.0) return wanted;
  // The larger ratio keeps both sides at or above the minimum: 640x360 against 1280x720 gives 0.5.
  const double floor = std::max(static_cast<double>(minimum.width) / wanted.width,
                                static_cast<double>(minimum.height) / wanted.height);
  // The minimum wins over the fit, so on a tiny display the window may overhang. Capping it at 1.0
  // keeps a wanted size already below the minimum from being enlarged.
  const double scale = std::max(room, std::min(floor, 1.0));
  return {static_cast<int>(std::lround(wanted.width * scale)), static_cast<int>(std::lround(wanted.height * scale))};
}

WindowSize LayoutSize(WindowSize reported, bool fullscreen, WindowSize display) {
  // A display of 0x0, which displaySize returns when SDL cannot tell, falls through to the
  // reported size.
  if (fullscreen && display.width > 0 && display.height > 0) return display;
  return reported;
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
  std::unique_ptr<Window> w(new Window());
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Fail(error, std::string("no video device (") + SDL_GetError() + ")");
      return nullptr;
    }
    // Set only when this call brought video up, so the destructor leaves alone a subsystem the app
    // started itself.
    w->ownsVideo_ = true;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL returns null when no driver is current, and a std::string must not be built from null.
  const std::string driverName = driver ? driver : "";
  if ((driverName == "offscreen" || driverName == "dummy") && !DriverWasAskedFor(driverName.c_str())) {
    Fail(error, "no display found (SDL fell back to its \"" + driverName + "\" driver)");
    return nullptr;  // the destructor shuts SDL video down again
  }

  // These attributes are global to SDL and outlast a window. The reset matters for multisampling,
  // which is set below only when asked for. All of them must be in place before SDL_CreateWindow,
  // which picks the pixel format from them.
  SDL_GL_ResetAttributes();
#ifdef BRIM_GL_ES
  // WebGL2.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  if (options.msaaSamples > 0) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, options.msaaSamples);
  }

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  int width = options.width > 0 ? options.width : 1280;
  int height = options.height > 0 ? options.height : 720;
  SDL_Rect usable{};
  // Measures display 0, the one SDL_WINDOWPOS_CENTERED places the window on. If the bounds cannot
  // be read, the size is kept as asked.
  if (options.fitToDisplay && !options.fullscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    const WindowSize fit = FitWindow({width, height}, {usable.w, usable.h}, {640, 360});
    if (fit.width != width || fit.height != height)
      Log::Info("Window {}x{} does not fit the display's {}x{}; opening at {}x{}", width, height, usable.w, usable.h,
                fit.width, fit.height);
    width = fit.width;
    height = fit.height;
  }
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                flags);
  if (!w->window_) {
    Fail(error, std::string("no window (") + SDL_GetError() + ")");
    return nullptr;
  }
  // SDL also makes the new context current, which the GL queries and the swap interval calls below
  // depend on.
  w->context_ = SDL_GL_CreateContext(w->window_);
#ifdef BRIM_GL_ES
  if (!w->context_) {
    Fail(error, std::string("no WebGL2 context (") + SDL_GetError() + ")");
    return nullptr;
  }
#else
  if (!w->context_) {
    Fail(error, std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")");
    return nullptr;
  }
  // epoxy gives the version as major * 10 + minor, so 3.3 reads as 33. A GL ES context is refused
  // whatever its number.
  if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    Fail(error, std::string("OpenGL 3.3 core is needed, the driver offers ") + (v ? v : "unknown"));
    return nullptr;
  }
#endif
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // Copied into strings, because GL owns the originals and they need not outlive the context.
  w->glVersion_ = version ? version : "";
  w->glRenderer_ = renderer ? renderer : "";
  // Holds what the driver granted, not what was asked: a refused swap interval leaves vsync()
  // false while the window still opens.
  w->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  // Drivers may start with an interval of 1, so turning vsync off has to be said outright.
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
  Log::Info("Window {}x{} on {} ({}, OpenGL {}){}", width, height, w->glRenderer_, driverName, w->glVersion_,
            w->vsync_ ? ", vsync" : "");
  return w;
}

// The order matters: the fence is deleted while its context still exists, the context goes before
// its window, and video shuts down last. Each step checks its own member because Create may give
// up half way.
Window::~Window() {
#ifndef BRIM_GL_ES
  if (lastFrame_) glDeleteSync(static_cast<GLsync>(lastFrame_));
#endif
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::refreshRate() const {
  if (!window_) return 0;
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  // Each failed query gives the same 0 as a display that reports no rate, so callers have one case
  // to handle.
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

int Window::width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return h;
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

bool Window::SetFullscreen(bool on) {
  // The desktop kind of fullscreen covers the screen at its current resolution, so no display mode
  // is changed.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning("Cannot switch fullscreen {}: {}", on ? "on" : "off", SDL_GetError());
    return false;
  }
  return true;
}

WindowSize Window::displaySize() const {
  SDL_Rect r{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  // These are the full bounds, task bars included, unlike the usable area Create fits into.
  // Failure gives 0x0, which LayoutSize takes as unknown.
  if (display < 0 || SDL_GetDisplayBounds(display, &r) != 0) return {};
  return {r.w, r.h};
}

WindowSize Window::layoutSize() const {
  const bool full = fullscreen();
  // The display is looked up only in fullscreen, since LayoutSize ignores it otherwise.
  return LayoutSize({width(), height()}, full, full ? displaySize() : WindowSize{});
}

bool Window::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::Swap() {
  SDL_GL_SwapWindow(window_);
#ifndef BRIM_GL_ES  // a browser paces frames itself, and WebGL may not wait on a fence
  // At most one frame queued behind the one just shown: a software rasteriser otherwise lets
  // the game run frames ahead without a swap interval, each frame holding its own copies of
  // the streamed vertex data (60 MB more at Low, whose frames are quickest).
  if (lastFrame_) {
    // Waits for the GPU to finish the frame before this one, for at most 1,000,000,000 ns, or one
    // second, so a stalled driver slows the game but cannot hang it here. The flush bit makes sure
    // the fence has been submitted; otherwise the wait could run its full time.
    glClientWaitSync(static_cast<GLsync>(lastFrame_), GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
    glDeleteSync(static_cast<GLsync>(lastFrame_));
  }
  // Placed after the swap, so the next Swap waits on the frame just handed over.
  lastFrame_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
}

}  // namespace brim
