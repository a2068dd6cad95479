// The currency and XP header: it listens to the wallet and counts up to each new amount;
// the player's name.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "menu/UIManager.h"
#include "platform/engine/Engine.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"
#include "profile/Wallet.h"

namespace brim {

namespace {
// Cuts whitespace from both ends and keeps any inside: " Al B " gives "Al B". The early return
// covers empty and all-blank text; past it a non-blank character surely exists, so the second
// search cannot fail.
std::string Trim(const std::string& s) {
  const char* ws = " \t\n\r\f\v";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}
}  // namespace

// Amounts under 1000, negative ones included, are written in full. From 1000 on they become
// thousands, with one decimal unless the number is whole: 2000 gives "2k", 1500 gives "1.5k", and
// 1999 rounds to "2.0k".
std::string UIManager::FormatCurrency(int value) {
  if (value < 1000) return std::to_string(value);
  const float x = static_cast<float>(value) / 1000.0f;
  char buf[48];
  if (x == std::floor(x))
    std::snprintf(buf, sizeof buf, "%.0fk", static_cast<double>(x));
  else
    std::snprintf(buf, sizeof buf, "%.1fk", static_cast<double>(x));
  return buf;
}

void UIManager::ShowCredits(int value, bool abbreviated) {
  if (creditsText) creditsText->SetText(CreditsTitle + (abbreviated ? FormatCurrency(value) : std::to_string(value)));
}

void UIManager::ShowTokens(int value, bool abbreviated) {
  if (tokensText) tokensText->SetText(TokensTitle + (abbreviated ? FormatCurrency(value) : std::to_string(value)));
}

// The text and the bar are updated independently, so a scene may have either one alone. The bar
// takes a fraction: half of MaxXP fills it to 0.5.
void UIManager::ShowXp(float value) {
  if (xpText) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f/%d", static_cast<double>(value), MaxXP);
    xpText->SetText(buf);
  }
  if (xpFilledImage) xpFilledImage->SetFillAmount(value / static_cast<float>(MaxXP));
}

// The starting amounts are shown in full first, so the header is not blank during the short wait;
// the counts that follow use the abbreviated form.
Routine UIManager::DelayedAnimationStart() {
  ShowCredits(currentCredits, false);
  ShowTokens(currentTokens, false);
  ShowXp(currentXp);
  co_await Wait{0.1f};
  StartCoroutine(AnimateCurrencies());
  expCheck();
}

// Counts from the amounts now on display to the stored ones over incrementDuration seconds. The
// start values are copied once, since currentCredits and its fellows are overwritten every frame.
Routine UIManager::AnimateCurrencies() {
  Prefs& p = engine().prefs();
  targetCredits = p.GetInt(PrefKeys::PrefCredits, initialCredits);
  targetTokens = p.GetInt(PrefKeys::PrefTokens, initialTokens);
  targetXp = static_cast<float>(p.GetInt(PrefKeys::PrefXp, initialXp));
  const int startCredits = currentCredits, startTokens = currentTokens;
  const float startXp = currentXp;
  // The targets are read from the fields each frame: a later UpdateCurrencies moves them, and
  // every running count then ends on the newest stored values.
  float elapsed = 0.0f;
  while (elapsed < incrementDuration) {
    elapsed += engine().time().deltaTime;
    // The clamp keeps a long last frame from overshooting. From 1000 to 1500 at t = 0.5 the count
    // stands at 1250; a fall from 1000 to 995 gives 998, because the fraction is cut toward zero.
    const float t = incrementDuration > 0.0f ? std::clamp(elapsed / incrementDuration, 0.0f, 1.0f) : 1.0f;
    // In 64 bits: the distance between two 32-bit amounts may not fit in 32.
    currentCredits = static_cast<int>(startCredits + static_cast<long long>(
                                                         std::trunc(static_cast<double>(targetCredits - static_cast<long long>(startCredits)) * t)));
    ShowCredits(currentCredits, true);
    currentTokens = static_cast<int>(startTokens + static_cast<long long>(
                                                       std::trunc(static_cast<double>(targetTokens - static_cast<long long>(startTokens)) * t)));
    ShowTokens(currentTokens, true);
    currentXp = startXp + (targetXp - startXp) * t;
    ShowXp(currentXp);
    co_await NextFrame{};
  }
  // Lands exactly on the targets whatever rounding the steps left. With a duration of zero the
  // loop is skipped and this is all that happens.
  currentCredits = targetCredits;
  currentTokens = targetTokens;
  currentXp = targetXp;
  ShowCredits(currentCredits, true);
  ShowTokens(currentTokens, true);
  ShowXp(currentXp);
}

void UIManager::expCheck() {
  StartCoroutine(AnimateXP(static_cast<float>(engine().prefs().GetInt(PrefKeys::PrefXp, initialXp))));
}

// Each frame closes the fraction t of the gap still left, so the count runs ahead of a linear one:
// for a target of 100, t = 0.1 shows 10 and t = 0.2 then shows 28. Within one point it snaps to
// the target.
Routine UIManager::AnimateXP(float target) {
  float shown = 0.0f;
  float elapsed = 0.0f;
  while (elapsed < incrementDuration) {
    elapsed += engine().time().deltaTime;
    const float t = incrementDuration > 0.0f ? std::clamp(elapsed / incrementDuration, 0.0f, 1.0f) : 1.0f;
    shown = shown + (target - shown) * t;
    if (std::fabs(target - shown) < 1.0f) shown = target;
    ShowXp(shown);
    co_await NextFrame{};
  }
  ShowXp(target);
}

void UIManager::UpdateCurrencies(int credits, int tokens) { Wallet::Of(engine()).Add(credits, tokens); }

// The callback holds this component's pointer, so the returned handle is kept for OnDestroy to
// unregister it.
void UIManager::ListenToWallet() {
  walletListener_ = Wallet::Of(engine()).changed.AddListener([this] { OnWalletChanged(); });
}

void UIManager::OnDestroy() {
  if (Wallet* w = engine().FindSystem<Wallet>()) w->changed.RemoveListener(walletListener_);
}

// If a count from 0 to 500 is interrupted at 200, the next one starts from 500, not from 200.
void UIManager::OnWalletChanged() {
  // Every running count ends where the last one aimed, then counts to the new amounts.
  currentCredits = targetCredits;
  currentTokens = targetTokens;
  currentXp = targetXp;
  StartCoroutine(AnimateCurrencies());
}

// A name that is blank after trimming becomes "Player", in the field as well as in the store, so
// the stored name is not empty.
void UIManager::OnUsernameEndEdit() {
  if (!userName) return;
  std::string name = Trim(userName->text());
  if (name.empty()) {
    userName->SetTextWithoutNotify("Player");
    name = "Player";
  }
  Prefs& p = engine().prefs();
  p.SetString(PrefKeys::PrefUserName, name);
  if (nameText) nameText->SetText(name);
  p.Save();
}

void UIManager::setInititialValue() {
  // The brim:: prefix is needed: without it the name would find this member function, which takes
  // no arguments.
  brim::setInititialValue(engine().prefs());
  UpgradeCareerKeys(engine().prefs());
}

}  // namespace brim
