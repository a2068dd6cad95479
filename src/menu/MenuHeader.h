#pragma once
// The menu's currency and XP header. It shows the stored amounts, counts up to them when the
// menu opens and, listening to the wallet, from the old amounts to the new ones after every
// change. Large amounts are shortened with a "k".
#include <string>

#include "platform/engine/Fields.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace brim {

class Component;
class Text;
class UIImage;

class MenuHeader {
 public:
  static constexpr int MaxXP = 5000;
  static constexpr const char* CreditsTitle = "Credits: ";
  static constexpr const char* TokensTitle = "Tokens: ";

  float incrementDuration = 1.0f;
  Ref<Text> creditsText, tokensText, xpText;
  Ref<UIImage> xpFilledImage;
  // What the header shows and where its counts are heading; 0 when the menu opens.
  int currentCredits = 0, currentTokens = 0;
  float currentXp = 0.0f;
  int targetCredits = 0, targetTokens = 0;
  float targetXp = 0.0f;

  // `owner` runs the counts and reaches the engine.
  explicit MenuHeader(Component& owner) : owner_(owner) {}
  void Describe(Fields& f);
  // The menu's first frame: listens to the wallet and counts up from zero.
  void Start();
  void Stop();
  static std::string FormatCurrency(int value);

 private:
  void OnWalletChanged();
  void ShowCredits(int value, bool abbreviated);
  void ShowTokens(int value, bool abbreviated);
  void ShowXp(float value);
  Routine DelayedAnimationStart();
  Routine AnimateCurrencies();
  Routine AnimateXP(float target);

  Component& owner_;
  int walletListener_ = 0;
};

}  // namespace brim
