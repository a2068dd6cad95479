/*
 * Adds AudioSource to the component registry; further audio component types belong here too.
 */
#include "platform/audio/AudioComponents.h"

#include "platform/audio/AudioSource.h"
#include "platform/engine/SceneFile.h"

namespace brim {

void AudioComponents::Register() { ComponentRegistry::Register<AudioSource>(); }

}  // namespace brim
