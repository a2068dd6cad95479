#pragma once
// The player's profile rules that more than one scene applies.
#include <string>

namespace brim {

class Prefs;

// First-run initialisation. Writes the starting profile when "isFirtsPlay" reads 0 (absent
// counts as 0); otherwise writes nothing. No flush: the engine saves on scene change/quit.
void setInititialValue(Prefs& prefs);

// The career: five chapters of ten races. A race is named by its chapter ("chapter", zero-based)
// and its index in that chapter's list ("level"); counted over all chapters it is
// chapter * 10 + level, the order in which races open.
constexpr int kChapterCount = 5;
constexpr int kRacesPerChapter = 10;
constexpr int kCareerRaces = kChapterCount * kRacesPerChapter;

// The race stored for the race scene, counted over all chapters. A stored chapter outside the
// career reads as the first.
int CurrentCareerRace(const Prefs& prefs);
// Stores race `overall` (0 .. kCareerRaces - 1) as its chapter and its index in the chapter.
void SetCurrentCareerRace(Prefs& prefs, int overall);

// Career advance after a won race: winning race g (over all chapters) opens race g + 1
// ("storyProgress", at most kCareerRaces) and counts g + 1 races won ("chapterProgress", whose
// tens digit is the number of chapters finished); replaying an earlier race lowers neither.
void AdvanceCareer(Prefs& prefs);

// Chapters open by "chapterProgress" (p / 10 + 1, within 1 .. chapterCount).
int OpenChapters(const Prefs& prefs, int chapterCount = kChapterCount);
// Races open in one chapter by "storyProgress" (default 1), 0 .. kRacesPerChapter.
int OpenRacesInChapter(const Prefs& prefs, int chapter);
// The race a quick race starts: the last race opened ("storyProgress" read with default 2,
// minus 1), or -1 once every race of the career is won and the player picks one.
int QuickRaceTarget(const Prefs& prefs);

// A profile from before the chapters were joined up has races open but no "chapterProgress":
// it counts the races won, at most the first chapter's ten (the only races it could win; a
// higher "storyProgress" there came from replaying the last race). Writes nothing otherwise.
void UpgradeCareerKeys(Prefs& prefs);

// Credits, tokens and experience are 32-bit in the store: a sum that would leave that range
// stops at its edge instead of wrapping.
int SaturatingAdd(int current, long long change);
// Adds `change` to the integer at `key` (absent reads 0), saturating; returns the new value.
int AddSaturating(Prefs& prefs, const std::string& key, long long change);

}  // namespace brim
