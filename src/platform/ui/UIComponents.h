#pragma once
// Registers the widget types for scene files.
namespace brim {

class UIComponents {
 public:
  static void Register();
};

}  // namespace brim
