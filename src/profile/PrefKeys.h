#pragma once
// Names of the player's stored values. Components use these literals; they are the saved
// format, so never rename one.
namespace brim {

struct PrefKeys {
  static constexpr const char* PrefFirstPlay = "isFirtsPlay";
  static constexpr const char* PrefTutorial = "Tutorial";
  static constexpr const char* PrefUserName = "username";
  static constexpr const char* PrefCredits = "credits";
  static constexpr const char* PrefTokens = "token";
  static constexpr const char* PrefXp = "Xp";
  static constexpr const char* PrefLevel = "level";
  // Zero-based chapter whose list "level" indexes (absent: the first chapter).
  static constexpr const char* PrefChapter = "chapter";
  static constexpr const char* PrefChapterProgress = "chapterProgress";
  static constexpr const char* PrefStoryProgress = "storyProgress";
  static constexpr const char* PrefGraphicsQuality = "GraphicsQuality";
  static constexpr const char* PrefSettingsDifficultyLevel = "DifficultyLevel";
  static constexpr const char* PrefSettingsSpeedoMeter = "speedoMeterType";
  static constexpr const char* PrefSettingsminiMap = "miniMap";
  static constexpr const char* PrefSettingsLapTimer = "LapTimer";
  static constexpr const char* PrefSettingsPositionIndicator = "PositionIndicator";
  static constexpr const char* PrefSettingsControllerType = "ControllerType";
  static constexpr const char* PrefSettingsIsAutoSpeed = "isAutoSpeed";
  static constexpr const char* PrefSettingsInGameDialogues = "InGameDialogues";
  static constexpr const char* PrefSelectedCarKey = "SelectedCarIndex";
  // Per-car suffixes: the car's id immediately followed by the suffix.
  static constexpr const char* PrefTopSpeedLevel = "TopSpeedLevels";
  static constexpr const char* PrefBrakingLevel = "BrakingLevel";
  static constexpr const char* PrefHandlingLevel = "HandlingLevel";
  static constexpr const char* PrefAccelerationLevel = "AccelerationLevel";
  static constexpr const char* PrefOffRoadLevel = "OffRoadLevel";
  static constexpr const char* PrefTopSpeedMinValueLevel = "TopSpeedMinValueLevel";
  static constexpr const char* PrefBrakingMinValueLevel = "BrakingMinValueLevel";
  static constexpr const char* PrefHandlingMinValueLevel = "HandlingMinValueLevel";
  static constexpr const char* PrefAccelerationMinValueLevel = "AccelerationMinValueLevel";
  static constexpr const char* PrefOffRoadMinValueLevel = "OffRoadMinValueLevel";
  static constexpr const char* PrefIsLocked = "IsLocked";
  static constexpr const char* PrefSettingsMasterVolume = "MasterVolume";
  static constexpr const char* PrefSettingsMusicVolume = "MusicVolume";
  static constexpr const char* PrefSettingsSfxVolume = "SfxVolume";
  static constexpr const char* PrefSettingsVibration = "Vibration";
  static constexpr const char* PrefNotification = "Notification";
  static constexpr const char* PrefNotificationFrequency = "NotificationFrequency";
  static constexpr const char* PrefNotificationRaceReminders = "NotificationRaceReminders";
  static constexpr const char* PrefNotificationDailyRewards = "NotificationDailyRewards";
  static constexpr const char* PrefNotificationShopOffer = "NotificationShopOffer";
  static constexpr const char* PrefNotificationEventChallenge = "NotificationEventChallenge";
  static constexpr const char* PrefLastAdDisplayTime = "LastAdDisplayTime";
  // Written by the daily rewards; no constant of their own elsewhere.
  static constexpr const char* PrefLastClaimDate = "LastClaimDate";
  static constexpr const char* PrefCurrentDay = "CurrentDay";
  // The store transactions whose tokens are in the profile, newest last, one per line: saved
  // in the same commit as the tokens, so a purchase the store hands over again after a crash
  // is recognised and not paid twice.
  static constexpr const char* PrefGrantedPurchases = "GrantedPurchases";
};

}  // namespace brim
