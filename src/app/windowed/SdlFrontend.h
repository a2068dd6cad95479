#pragma once
// Window, renderer, audio and SDL input for desktop play.
#include "app/GameApp.h"

namespace brim {

class SdlFrontend : public Frontend {
 public:
  bool Open(Engine& engine, const Options& o, std::string& error) override;
  bool Pump(Engine& engine) override;
  double Now() override;
  void Present(Engine& engine) override;
  bool Screenshot(Engine& engine, const std::string& path) override;
};

}  // namespace brim
