/*
 * Reads and changes credits, tokens and XP directly in Prefs, keeping no copy of its own. Both
 * spend methods check the balance, then go through Add with a negative amount, so listeners hear
 * of spending as well as earning.
 */
#include "profile/Wallet.h"

#include "platform/engine/Prefs.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"

namespace brim {

int Wallet::credits() const { return engine_.prefs().GetInt(PrefKeys::PrefCredits, 0); }
int Wallet::tokens() const { return engine_.prefs().GetInt(PrefKeys::PrefTokens, 0); }
int Wallet::xp() const { return engine_.prefs().GetInt(PrefKeys::PrefXp, 0); }

void Wallet::Add(long long credits, long long tokens, long long xp) {
  if (credits == 0 && tokens == 0 && xp == 0) return;
  Prefs& p = engine_.prefs();
  if (credits != 0) AddSaturating(p, PrefKeys::PrefCredits, credits);
  if (tokens != 0) AddSaturating(p, PrefKeys::PrefTokens, tokens);
  if (xp != 0) AddSaturating(p, PrefKeys::PrefXp, xp);
  changed.Invoke();
}

bool Wallet::AddAndSave(long long credits, long long tokens, long long xp) {
  Add(credits, tokens, xp);
  // Saves even when all three amounts are zero, which still commits writes queued earlier.
  return engine_.prefs().Save();
}

bool Wallet::SpendCredits(int price) {
  // A negative price is refused because negating it below would add money.
  if (price < 0 || credits() < price) return false;
  Add(-static_cast<long long>(price), 0);
  return true;
}

bool Wallet::SpendTokens(int price) {
  if (price < 0 || tokens() < price) return false;
  Add(0, -static_cast<long long>(price));
  return true;
}

}  // namespace brim
