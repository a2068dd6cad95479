/*
 * Animates the header's credits, tokens and XP from the amounts on display to the stored ones.
 * Start subscribes to the wallet and launches a coroutine that draws the current amounts, waits
 * 0.1 seconds and then starts the counts. Each wallet change starts another currency count. All
 * these counts share the current and target fields, which is how a later change redirects an
 * earlier count. Stop has to run before this object goes away, because the listener captures
 * `this`.
 */
#include "menu/MenuHeader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"
#include "profile/Wallet.h"

namespace brim {

namespace {
// One step of a count from `from` to `to`; in 64 bits, as the distance between two 32-bit
// amounts may not fit in 32.
int Between(int from, int to, float t) {
  // Truncation drops the fraction towards `from`, so no step overshoots: 0 to 7 at t = 0.5 gives
  // 3, and 10 to 3 gives 7.
  return static_cast<int>(from + static_cast<long long>(std::trunc(
                                     static_cast<double>(to - static_cast<long long>(from)) * t)));
}
}  // namespace

void MenuHeader::Describe(Fields& f) {
  f.Field("incrementDuration", incrementDuration);
  f.Field("creditsText", creditsText);
  f.Field("tokensText", tokensText);
  f.Field("xpText", xpText);
  f.Field("xpFilledImage", xpFilledImage);
}

// 1500 becomes "1.5k" and 2000, having no fraction, "2k". Amounts under 1000, negative ones
// included, are printed in full.
std::string MenuHeader::FormatCurrency(int value) {
  if (value < 1000) return std::to_string(value);
  const float x = static_cast<float>(value) / 1000.0f;
  char buf[48];
  if (x == std::floor(x))
    std::snprintf(buf, sizeof buf, "%.0fk", static_cast<double>(x));
  else
    std::snprintf(buf, sizeof buf, "%.1fk", static_cast<double>(x));
  return buf;
}

void MenuHeader::ShowCredits(int value, bool abbreviated) {
  if (creditsText) creditsText->SetText(CreditsTitle + (abbreviated ? FormatCurrency(value) : std::to_string(value)));
}

void MenuHeader::ShowTokens(int value, bool abbreviated) {
  if (tokensText) tokensText->SetText(TokensTitle + (abbreviated ? FormatCurrency(value) : std::to_string(value)));
}

// An XP of 2500 reads "2500/5000" and fills half the bar.
void MenuHeader::ShowXp(float value) {
  if (xpText) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f/%d", static_cast<double>(value), MaxXP);
    xpText->SetText(buf);
  }
  if (xpFilledImage) xpFilledImage->SetFillAmount(value / static_cast<float>(MaxXP));
}

void MenuHeader::Start() {
  walletListener_ = Wallet::Of(owner_.engine()).changed.AddListener([this] { OnWalletChanged(); });
  owner_.StartCoroutine(DelayedAnimationStart());
}

void MenuHeader::Stop() {
  // Uses FindSystem and checks the result, as there may be no wallet left to unsubscribe from.
  if (Wallet* w = owner_.engine().FindSystem<Wallet>()) w->changed.RemoveListener(walletListener_);
}

Routine MenuHeader::DelayedAnimationStart() {
  // The first drawing uses full numbers; the counts that follow use the short form.
  ShowCredits(currentCredits, false);
  ShowTokens(currentTokens, false);
  ShowXp(currentXp);
  co_await Wait{0.1f};
  owner_.StartCoroutine(AnimateCurrencies());
  owner_.StartCoroutine(
      AnimateXP(static_cast<float>(owner_.engine().prefs().GetInt(PrefKeys::PrefXp, Wallet::initialXp))));
}

Routine MenuHeader::AnimateCurrencies() {
  Engine& e = owner_.engine();
  Prefs& p = e.prefs();
  // A key not yet stored falls back to the wallet's initial amount.
  targetCredits = p.GetInt(PrefKeys::PrefCredits, Wallet::initialCredits);
  targetTokens = p.GetInt(PrefKeys::PrefTokens, Wallet::initialTokens);
  targetXp = static_cast<float>(p.GetInt(PrefKeys::PrefXp, Wallet::initialXp));
  // The starting amounts are copied because the current fields change every frame; interpolating
  // from those would compound the steps and bend the linear count.
  const int startCredits = currentCredits, startTokens = currentTokens;
  const float startXp = currentXp;
  // The targets are read from the fields each frame: a later change moves them, and every
  // running count then ends on the newest stored values.
  float elapsed = 0.0f;
  // A duration of zero or less skips the loop, and the amounts jump straight to their targets
  // below.
  while (elapsed < incrementDuration) {
    elapsed += e.time().deltaTime;
    const float t = incrementDuration > 0.0f ? std::clamp(elapsed / incrementDuration, 0.0f, 1.0f) : 1.0f;
    currentCredits = Between(startCredits, targetCredits, t);
    ShowCredits(currentCredits, true);
    currentTokens = Between(startTokens, targetTokens, t);
    ShowTokens(currentTokens, true);
    currentXp = startXp + (targetXp - startXp) * t;
    ShowXp(currentXp);
    co_await NextFrame{};
  }
  // Sets the exact targets once more, which also picks up a target that moved during the last
  // frame's wait.
  currentCredits = targetCredits;
  currentTokens = targetTokens;
  currentXp = targetXp;
  ShowCredits(currentCredits, true);
  ShowTokens(currentTokens, true);
  ShowXp(currentXp);
}

Routine MenuHeader::AnimateXP(float target) {
  float shown = 0.0f;
  float elapsed = 0.0f;
  while (elapsed < incrementDuration) {
    elapsed += owner_.engine().time().deltaTime;
    const float t = incrementDuration > 0.0f ? std::clamp(elapsed / incrementDuration, 0.0f, 1.0f) : 1.0f;
    // Closes a share t of the gap that is left, not of the whole distance, so it runs ahead of a
    // linear count: for a target of 1000, t = 0.1 shows 100 and t = 0.2 then shows 280.
    shown = shown + (target - shown) * t;
    if (std::fabs(target - shown) < 1.0f) shown = target;
    ShowXp(shown);
    co_await NextFrame{};
  }
  ShowXp(target);
}

// If credits change to 800 during a count from 100 to 500, currentCredits is set to 500 and the
// new AnimateCurrencies reads 800 as its target.
void MenuHeader::OnWalletChanged() {
  // Every running count ends where the last one aimed, then counts to the new amounts.
  currentCredits = targetCredits;
  currentTokens = targetTokens;
  currentXp = targetXp;
  owner_.StartCoroutine(AnimateCurrencies());
}

}  // namespace brim
