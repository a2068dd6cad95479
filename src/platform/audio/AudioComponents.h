#pragma once
// Registers the audio component types for scene files.
namespace brim {

class AudioComponents {
 public:
  static void Register();
};

}  // namespace brim
