#pragma once
// The player's profile rules that more than one scene applies.
#include <string>

namespace brim {

class Prefs;

// First-run initialisation. Writes the starting profile when "isFirtsPlay" reads 0 (absent
// counts as 0); otherwise writes nothing. No flush: the engine saves on scene change/quit.
void setInititialValue(Prefs& prefs);

// Career advance after a won race: winning race L unlocks race L + 1; replaying an earlier
// race never lowers the count.
void AdvanceCareer(Prefs& prefs);

// Credits, tokens and experience are 32-bit in the store: a sum that would leave that range
// stops at its edge instead of wrapping.
int SaturatingAdd(int current, long long change);
// Adds `change` to the integer at `key` (absent reads 0), saturating; returns the new value.
int AddSaturating(Prefs& prefs, const std::string& key, long long change);

}  // namespace brim
