#pragma once
// The player's money and experience: credits, tokens and XP in the profile. Every change goes
// through here, so the sums saturate in one place and whoever shows the amounts (the menu's
// header) hears of each change. Needs no menu: a purchase or a reward completes in any scene.
#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"

namespace brim {

class Wallet : public EngineSystem {
 public:
  // The amounts a new profile starts with.
  static constexpr int initialCredits = 30;
  static constexpr int initialTokens = 2000;
  static constexpr int initialXp = 0;

  explicit Wallet(Engine& engine) : engine_(engine) {}
  // The engine's wallet (made on first use).
  static Wallet& Of(Engine& engine) { return engine.System<Wallet>(); }

  // Stored amounts; an absent value reads 0.
  int credits() const;
  int tokens() const;
  int xp() const;

  // Adds each amount (a negative one takes), each sum stopping at the edge of the stored
  // 32-bit range instead of wrapping. The writes are queued in the profile: the caller's next
  // Save() commits them together with whatever else it wrote (a purchase and its mark, a race
  // and its progress) in one transaction. Tells `changed` once, if anything was asked to move.
  void Add(long long credits, long long tokens, long long xp = 0);
  // Add, then commit the profile at once; false (logged by the store) when the write failed,
  // and the change stays queued for the next save.
  bool AddAndSave(long long credits, long long tokens, long long xp = 0);
  // Takes `price` credits or tokens when there are enough; false (nothing changed) otherwise.
  bool SpendCredits(int price);
  bool SpendTokens(int price);

  // Heard after every change, with the new amounts readable from the wallet.
  EventOf<> changed;

 private:
  Engine& engine_;
};

}  // namespace brim
