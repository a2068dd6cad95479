#pragma once
// Saved files are written: the profile, the store's ledger. In a browser the data directory
// lives in memory and is copied back to the page's persistent storage after each change;
// elsewhere the files are already on disk and this does nothing.
namespace brim {

void StorageChanged();

}  // namespace brim
