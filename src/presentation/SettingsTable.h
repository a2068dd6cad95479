#pragma once
// Every player setting once: its stored key, its kind, its choices, its default and what it
// changes. The menu's settings page and the in-race one read their labels from here and write
// each press through here (one write per press), so the two pages cannot drift apart.
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Ref.h"

namespace brim {

class Prefs;
class Text;

namespace settings {

enum class Kind {
  Cycle,    // a stored word stepped through `choices` (a toggle is a cycle of two)
  Volume,   // a stored 0..1 number set by a slider
  Quality,  // the graphics level, stepped within the device's ceiling
  Choice,   // a stored number picked by a button (the control scheme)
};

// When a change is felt.
enum class Effect {
  NextRace,       // read when the next race (or service) starts
  Volumes,        // the sound manager applies it at once
  Quality,        // the renderer takes the level (the menu applies it, the race page shows it)
  RaceDifficulty, // a race in progress takes it at once
};

struct Setting {
  const char* key;
  Kind kind;
  std::vector<std::string> choices;  // Cycle: in order, the first also what damage steps to
  std::string fallback;              // shown and stepped from when nothing is stored
  Effect effect;
  const char* changes;               // for people: what the setting does
};

const std::vector<Setting>& Table();
// The row of `key`; null for a key that is not a setting.
const Setting* Find(const std::string& key);

// The stored word of a Cycle row, or its fallback.
std::string Read(const Prefs& prefs, const Setting& s);
// The word after `current` (before it, going backward). A word that is not a choice steps to
// the first choice forward and to the fallback backward.
std::string Step(const Setting& s, const std::string& current, bool forward);
// One press: steps the stored word, writes it once, shows it on `label`; returns it.
std::string Press(Prefs& prefs, const Setting& s, const Ref<Text>& label, bool forward = true);

// The labels a page shows for its Cycle rows, by key.
using Labels = std::vector<std::pair<const char*, Ref<Text>>>;
void ShowLabels(const Prefs& prefs, const Labels& labels);

}  // namespace settings
}  // namespace brim
