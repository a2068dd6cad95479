/*
 * Runs a pretend store that asks the player through an overlay and keeps payments in an SQLite
 * ledger. Initialize, InitiatePurchase and the overlay's answers never call the listener; they
 * queue an Outcome in outbox_, and Poll hands the queue over. A bought product is written as
 * 'paid' before its delivery is queued, and becomes 'completed' once the listener answers
 * Complete. Rows still 'paid' are handed over again after a successful initialisation, so the
 * ledger, not the queue, decides what is owed. overlayProduct_ marks the one question that can be
 * open at a time.
 */
#include "platform/services/SandboxStore.h"

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/ContentJson.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Storage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace brim {

namespace {

// A row goes from 'paid' to 'completed' and the CHECK refuses other states; the primary key makes
// an INSERT with a repeated transaction id fail.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS transactions ("
    " transaction_id TEXT PRIMARY KEY,"
    " product_id TEXT NOT NULL,"
    " price TEXT NOT NULL,"
    " state TEXT NOT NULL CHECK (state IN ('paid', 'completed')),"
    " paid_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),"
    " completed_at TEXT)";

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
  ~Statement() { sqlite3_finalize(st_); }
  explicit operator bool() const { return st_ != nullptr; }
  // Parameters count from 1 but columns from 0. SQLITE_TRANSIENT makes SQLite copy the text, so a
  // temporary such as the price in ConfirmBuy may be bound.
  void Bind(int i, const std::string& v) { sqlite3_bind_text(st_, i, v.c_str(), -1, SQLITE_TRANSIENT); }
  int Step() { return sqlite3_step(st_); }
  std::string Column(int i) {
    auto* t = sqlite3_column_text(st_, i);
    return t ? reinterpret_cast<const char*>(t) : "";
  }
  int Int(int i) { return sqlite3_column_int(st_, i); }

 private:
  sqlite3_stmt* st_ = nullptr;
};

}  // namespace

SandboxStore::SandboxStore(Engine& engine, std::string ledgerPath) : engine_(engine), ledgerPath_(std::move(ledgerPath)) {}

SandboxStore::~SandboxStore() {
  if (db_) sqlite3_close(db_);
}

bool SandboxStore::OpenLedger(std::string& why) {
  if (db_) return true;
  if (sqlite3_open_v2(ledgerPath_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails, and it must still be closed; the
    // message is copied into why first because it belongs to the handle.
    why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  // Waits up to 2 seconds for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  char* err = nullptr;
  // Every write is its own committed transaction: a payment recorded is never lost.
  if (sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db_, kSchema, nullptr, nullptr, &err) != SQLITE_OK) {
    why = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  return true;
}

bool SandboxStore::ReadCatalogue(const std::string& path, std::vector<CatalogueEntry>& out, std::string& why) {
  std::string text;
  if (!ReadContentText(path, text, why)) return false;
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("products") || !doc["products"].is_array()) {
    why = "expected an object with a \"products\" array";
    return false;
  }
  out.clear();
  for (size_t i = 0; i < doc["products"].size(); ++i) {
    auto& p = doc["products"][i];
    // value() throws on anything but an object, so that is tested first; a missing key yields
    // null, which is no string. One bad entry rejects the whole file: a third entry without a
    // price reports "/products/2".
    if (!p.is_object() || !p.value("id", nlohmann::json()).is_string() || !p.value("title", nlohmann::json()).is_string() ||
        !p.value("price", nlohmann::json()).is_string()) {
      why = "/products/" + std::to_string(i) + ": needs string \"id\", \"title\" and \"price\"";
      out.clear();
      return false;
    }
    out.push_back({p["id"], p["title"], p["price"]});
  }
  return true;
}

bool SandboxStore::LoadCatalogue(std::string& why) {
  // Once filled, the catalogue is not read again, so pointers from Find stay valid. A failed read
  // leaves it empty and is tried again at the next Initialize.
  if (!catalogue_.empty()) return true;
  const std::string path = engine_.contentDir() + "/" + kCatalogueFile;
  if (ReadCatalogue(path, catalogue_, why)) return true;
  why = path + ": " + why;
  return false;
}

const SandboxStore::CatalogueEntry* SandboxStore::Find(const std::string& id) const {
  for (auto& c : catalogue_)
    if (c.id == id) return &c;
  return nullptr;
}

bool SandboxStore::Defined(const std::string& id) const {
  for (auto& p : products_)
    if (p.id == id) return true;
  return false;
}

void SandboxStore::Initialize(StoreListener* listener, const Object* owner, std::vector<ProductDefinition> products) {
  listener_ = listener;
  owner_ = owner ? owner->life() : nullptr;
  products_ = std::move(products);
  initialized_ = false;
  std::string why;
  Outcome o;
  if (!OpenLedger(why)) {
    Log::Error("Sandbox store: cannot open its ledger {}: {}", ledgerPath_, why);
    o.kind = Outcome::Kind::InitFailed;
    o.initReason = InitializationFailureReason::PurchasingUnavailable;
    o.message = "The store's ledger could not be opened.";
  } else if (!LoadCatalogue(why)) {
    Log::Error("Sandbox store: {}", why);
    o.kind = Outcome::Kind::InitFailed;
    o.initReason = InitializationFailureReason::PurchasingUnavailable;
    o.message = "The store's catalogue could not be read.";
  } else {
    bool any = false;
    // One known product is enough: with "a" and "b" registered and just "b" in the catalogue the
    // store starts, and buying "a" later fails as ProductUnavailable.
    for (auto& p : products_) any = any || Find(p.id);
    if (!any) {
      o.kind = Outcome::Kind::InitFailed;
      o.initReason = InitializationFailureReason::NoProductsAvailable;
    } else {
      o.kind = Outcome::Kind::InitOk;
    }
  }
  outbox_.push_back(std::move(o));
}

std::vector<Product> SandboxStore::Unfinished() const {
  std::vector<Product> out;
  if (!db_) return out;
  // rowid gives the order of payment, finer than the whole seconds of paid_at. The columns are
  // swapped when read because Product takes the product id first. The list is read out in full
  // before Deliver updates any row.
  Statement st(db_, "SELECT transaction_id, product_id FROM transactions WHERE state = 'paid' ORDER BY rowid");
  while (st && st.Step() == SQLITE_ROW) out.push_back({st.Column(1), st.Column(0)});
  return out;
}

int SandboxStore::CountInLedger(const std::string& state) const {
  if (!db_) return 0;
  Statement st(db_, "SELECT COUNT(*) FROM transactions WHERE state = ?");
  if (!st) return 0;
  st.Bind(1, state);
  return st.Step() == SQLITE_ROW ? st.Int(0) : 0;
}

void SandboxStore::Deliver(const Product& p) {
  if (!ListenerAlive()) return;  // stays paid: handed over at the next initialisation
  // The block ends the SELECT before the listener runs and the row is updated.
  if (db_) {
    // Hand over only what is still unprocessed, so nothing is granted twice.
    Statement st(db_, "SELECT 1 FROM transactions WHERE transaction_id = ? AND state = 'paid'");
    st.Bind(1, p.transactionID);
    if (!st || st.Step() != SQLITE_ROW) return;
  }
  PurchaseProcessingResult r = listener_->ProcessPurchase({p});
  // A Pending answer leaves the row 'paid', so it comes back with the next InitOk.
  if (r != PurchaseProcessingResult::Complete || !db_) return;
  Statement st(db_,
               "UPDATE transactions SET state = 'completed', completed_at = strftime('%Y-%m-%dT%H:%M:%SZ', 'now') "
               "WHERE transaction_id = ? AND state = 'paid'");
  st.Bind(1, p.transactionID);
  if (!st || st.Step() != SQLITE_DONE)
    Log::Error("Sandbox store: could not record completion of {}: {}", p.transactionID, sqlite3_errmsg(db_));
  else
    StorageChanged();
}

void SandboxStore::Poll(double) {
  if (!overlay_ && !overlayProduct_.empty()) ConfirmCancel();  // the overlay went away unanswered

  // A listener may start a purchase from its callback; a failure queued then lands in the emptied
  // outbox_ and goes out with the next Poll instead of disturbing this loop.
  auto batch = std::move(outbox_);
  outbox_.clear();
  for (auto& o : batch) {
    if (!ListenerAlive()) break;
    switch (o.kind) {
      case Outcome::Kind::InitOk:
        initialized_ = true;
        listener_->OnInitialized(this);
        // Purchases paid and never processed (the game closed in between) come first.
        for (auto& p : Unfinished()) Deliver(p);
        break;
      case Outcome::Kind::InitFailed:
        listener_->OnInitializeFailed(o.initReason, o.message);
        break;
      case Outcome::Kind::Deliver:
        Deliver(o.product);
        break;
      case Outcome::Kind::Failed:
        listener_->OnPurchaseFailed(o.product, o.reason);
        break;
      case Outcome::Kind::FailedDescribed:
        listener_->OnPurchaseFailed(o.product, PurchaseFailureDescription{o.product.id, o.reason, o.message.value_or("")});
        break;
    }
  }
}

std::string SandboxStore::PriceOf(const std::string& productId) const {
  for (const CatalogueEntry& e : catalogue_)
    if (e.id == productId) return e.price;
  return {};
}

void SandboxStore::InitiatePurchase(const std::string& productId) {
  Outcome o;
  o.kind = Outcome::Kind::Failed;
  o.product.id = productId;
  const CatalogueEntry* entry = Find(productId);
  // The order of the tests picks the reason: a store that is not ready hides an unknown product,
  // and an unknown product hides an open question. A product must be both in the catalogue and
  // among those registered.
  if (!initialized_ || !db_) {
    o.reason = PurchaseFailureReason::PurchasingUnavailable;
  } else if (!entry || !Defined(productId)) {
    o.reason = PurchaseFailureReason::ProductUnavailable;
  } else if (!overlayProduct_.empty()) {
    o.reason = PurchaseFailureReason::ExistingPurchasePending;
  } else {
    GameObject* root = Overlay::Spawn(engine_, kOverlayResource, [this] { ConfirmCancel(); });
    if (!root) {
      o.reason = PurchaseFailureReason::PurchasingUnavailable;
      outbox_.push_back(std::move(o));
      return;
    }
    overlay_ = root;
    overlayProduct_ = productId;
    if (Text* t = Overlay::TextAt(root, "Panel/Message")) t->SetText("Buy " + entry->title + " for " + entry->price + "?");
    Button* buy = Overlay::ButtonAt(root, "Panel/Buy");
    Button* cancel = Overlay::ButtonAt(root, "Panel/Cancel");
    if (buy) buy->onClick.AddListener([this] { ConfirmBuy(); });
    if (cancel) cancel->onClick.AddListener([this] { ConfirmCancel(); });
    return;
  }
  outbox_.push_back(std::move(o));
}

void SandboxStore::CloseOverlay() {
  if (overlay_) engine_.Destroy(overlay_.get());
  overlay_.reset();
  overlayProduct_.clear();
}

void SandboxStore::ConfirmBuy() {
  if (overlayProduct_.empty()) return;
  const CatalogueEntry* entry = Find(overlayProduct_);
  Outcome o;
  // Copied before CloseOverlay empties it; entry points into the catalogue and outlives the
  // overlay.
  o.product.id = overlayProduct_;
  CloseOverlay();
  auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  // At 1700000000000 ms with serial_ rising from 0 to 1 this gives "sandbox-1700000000000-1"; the
  // serial separates ids made in the same millisecond, the time those of different runs.
  o.product.transactionID = "sandbox-" + std::to_string(now.count()) + "-" + std::to_string(++serial_);
  Statement st(db_, "INSERT INTO transactions (transaction_id, product_id, price, state) VALUES (?, ?, ?, 'paid')");
  if (st) {
    st.Bind(1, o.product.transactionID);
    st.Bind(2, o.product.id);
    st.Bind(3, entry ? entry->price : "");
  }
  if (!st || st.Step() != SQLITE_DONE) {
    Log::Error("Sandbox store: could not record the payment: {}", sqlite3_errmsg(db_));
    o.kind = Outcome::Kind::FailedDescribed;
    o.reason = PurchaseFailureReason::PurchasingUnavailable;
    o.message = "The store could not record the payment. You were not charged.";
  } else {
    Log::Info("Sandbox store: {} paid ({})", o.product.id, o.product.transactionID);
    StorageChanged();
    // Queued after the row is committed: if the game closes before the next Poll, Unfinished finds
    // the payment.
    o.kind = Outcome::Kind::Deliver;
  }
  outbox_.push_back(std::move(o));
}

// Serves the Cancel button, the overlay's cancel handler and Poll's check for a vanished overlay;
// the first answer wins and later ones find overlayProduct_ empty.
void SandboxStore::ConfirmCancel() {
  if (overlayProduct_.empty()) return;
  Outcome o;
  o.kind = Outcome::Kind::Failed;
  o.product.id = overlayProduct_;
  o.reason = PurchaseFailureReason::UserCancelled;
  CloseOverlay();
  outbox_.push_back(std::move(o));
}

}  // namespace brim
