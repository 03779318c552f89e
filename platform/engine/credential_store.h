// CredentialStore: the device's protected credential storage, for secrets that must survive a restart but
// must never sit in Prefs, a log or any file in the clear (the e-mail account's password for the automatic
// sign-in). Keys and values are strings.
//
// At rest, in the App's data folder (made 0700 by ensureDataDir):
//   credentials.key     32 random bytes, the installation's key, made once, mode 0600
//   credentials.sealed  "TDCS1" | 24-byte nonce | XChaCha20-Poly1305 secretbox of the JSON object of all
//                       entries, mode 0600, rewritten atomically with a fresh nonce on every change
// A sealed file that does not open with the key (damaged, or the key is gone) is logged, set aside as
// credentials.sealed.bad and the store starts empty: a lost password only means the player types it again.
// The log never carries a value, only key names and file names.
//
// Without a data folder the store lives in memory only (tests, devices without storage).
//
// One store per App: CredentialStore::of(app) makes it on first use bound to the App's data folder and log
// (or returns the one provided beforehand with App::provide<CredentialStore>). Main thread only.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace td {

class App;
class Log;

class CredentialStore {
 public:
  static constexpr const char* kKeyFileName = "credentials.key";
  static constexpr const char* kSealedFileName = "credentials.sealed";

  // `folder` empty keeps everything in memory. Problems (unreadable key, damaged file) go to `log`.
  CredentialStore(std::filesystem::path folder, Log& log);
  ~CredentialStore();
  CredentialStore(const CredentialStore&) = delete;
  CredentialStore& operator=(const CredentialStore&) = delete;

  // The App's store, made on first use.
  static CredentialStore& of(App& app);

  std::optional<std::string> get(const std::string& key) const;
  bool has(const std::string& key) const { return values_.count(key) > 0; }
  // Stores and saves at once; false (logged) when the sealed file could not be written: the value is then
  // kept for this run only.
  bool set(const std::string& key, const std::string& value);
  void remove(const std::string& key);
  void clear();

  // False when the store could not get a key (no random source or an unwritable folder): it then works in
  // memory only, and says so in the log once.
  bool persistent() const { return persistent_; }

 private:
  bool loadOrMakeKey();
  void loadSealed();
  bool save();
  void wipeValues();

  std::filesystem::path folder_;
  Log& log_;
  std::array<unsigned char, 32> key_{};
  bool persistent_ = false;
  std::map<std::string, std::string> values_;
};

}  // namespace td
