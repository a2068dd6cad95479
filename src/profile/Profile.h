#pragma once
// The player's profile rules that more than one scene applies.
namespace brim {

class Prefs;

// First-run initialisation. Writes the starting profile when "isFirtsPlay" reads 0 (absent
// counts as 0); otherwise writes nothing. No flush: the engine saves on scene change/quit.
void setInititialValue(Prefs& prefs);

// Career advance after a won race: winning race L unlocks race L + 1; replaying an earlier
// race never lowers the count.
void AdvanceCareer(Prefs& prefs);

}  // namespace brim
