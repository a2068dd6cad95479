#include "app/windowed/SdlFrontend.h"

namespace brim {

// The renderer is wired in with the windowed-play work; until then a windowed start says so.
bool SdlFrontend::Open(Engine&, const Options&, std::string& error) {
  error = "windowed play is not available in this build yet; run with --headless (or under xvfb-run -a later)";
  return false;
}
bool SdlFrontend::Pump(Engine&) { return false; }
double SdlFrontend::Now() { return 0.0; }
void SdlFrontend::Present(Engine&) {}
bool SdlFrontend::Screenshot(Engine&, const std::string&) { return false; }

}  // namespace brim
