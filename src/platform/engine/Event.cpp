/*
 * Runs a component method chosen by name, with an argument whose type is only known at run time.
 * InvokeMethod has the target fill a fresh table, looks the name up and calls the stored wrapper.
 * That wrapper comes back to AsInt or AsFloat when its method takes a number.
 */
#include "platform/engine/Event.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/engine/Component.h"

namespace brim {
namespace {

// Merges several lambdas into one callable, so std::visit picks the lambda by the type the variant
// holds.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

// Bindings pass whatever the event or the author supplied; the receiving method decides the
// type, so every argument kind converts to a number. Text that is not a number reads as 0.
int MethodTable::AsInt(const EventArg& a) {
  return std::visit(Overload{
                        [](std::monostate) { return 0; },
                        [](int i) { return i; },
                        // A slider at 2.9999 means 3, not 2.
                        [](float f) { return std::isfinite(f) ? static_cast<int>(std::lround(f)) : 0; },
                        [](bool b) { return b ? 1 : 0; },
                        [](const std::string& s) {
                          int v = 0;
                          auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
                          // Only text consumed to its end counts as an integer: "12" returns 12
                          // here, while "2.7" stops at the dot, goes through AsFloat and rounds to
                          // 3.
                          if (ec == std::errc() && p == s.data() + s.size()) return v;
                          return static_cast<int>(std::lround(AsFloat(s)));
                        },
                    },
                    a);
}

float MethodTable::AsFloat(const EventArg& a) {
  return std::visit(Overload{
                        [](std::monostate) { return 0.0f; },
                        [](int i) { return static_cast<float>(i); },
                        [](float f) { return f; },
                        [](bool b) { return b ? 1.0f : 0.0f; },
                        [](const std::string& s) {
                          const char* begin = s.c_str();
                          char* end = nullptr;
                          float v = std::strtof(begin, &end);
                          // Rejects text with no number, trailing characters such as "3px", and
                          // values that overflow to infinity.
                          if (end == begin || *end != '\0' || !std::isfinite(v)) return 0.0f;
                          return v;
                        },
                    },
                    a);
}

bool InvokeMethod(Component* target, const std::string& method, const EventArg& arg) {
  if (!target) return false;
  // The pointer f points into this local table, so the table has to live until the call returns.
  MethodTable table;
  target->Methods(table);
  const MethodTable::Fn* f = table.Get(method);
  if (!f) return false;
  (*f)(arg);
  return true;
}

}  // namespace brim
