#pragma once
// Whether the device can reach a network: some interface other than loopback is up and has
// an address (in a browser: the browser's online flag). Tests (and `--services test`) pin the answer.
#include <optional>

namespace brim {

class Reachability {
 public:
  bool reachable() const { return forced_ ? *forced_ : SystemHasNetwork(); }
  void Force(std::optional<bool> value) { forced_ = value; }
  static bool SystemHasNetwork();

 private:
  std::optional<bool> forced_;
};

}  // namespace brim
