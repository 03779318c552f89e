// The hosted services as one bundle: the store, the backend on top of it, and the room and chat hubs that
// check tokens against that backend. One bundle is shared by every client of a process: the embedded game,
// the several Apps of a multi-device test, or the network front of the server program.
//
// Settings (defaults in brackets): dataDir [""] the folder of the SQLite store (backend.sqlite3), which must
// exist; durability [Normal] (see SqliteStore); backend / room / chat settings; social [none] the verifier of
// social tokens; clock [system clock]. A different Store (e.g. a server database) can be handed in instead.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/backend.h"
#include "server/chat_hub.h"
#include "server/hub_links.h"
#include "server/room_hub.h"
#include "server/service_clock.h"
#include "server/sqlite_store.h"
#include "server/store.h"

namespace td {

class SocialTokenVerifier;

struct HostedServicesSettings {
  std::string dataDir;
  SqliteStoreSettings::Durability durability = SqliteStoreSettings::Durability::Normal;
  BackendSettings backend;
  RoomHubSettings room;
  ChatHubSettings chat;
  SocialTokenVerifier* social = nullptr;  // must outlive the services
  const ServiceClock* clock = nullptr;    // must outlive the services; null: wall clock
};

class HostedServices {
 public:
  // Opens (or creates) the SQLite store in settings.dataDir. Throws StoreError.
  explicit HostedServices(HostedServicesSettings settings);
  // Uses the given store instead.
  HostedServices(std::unique_ptr<Store> store, HostedServicesSettings settings);
  ~HostedServices();
  HostedServices(const HostedServices&) = delete;
  HostedServices& operator=(const HostedServices&) = delete;

  Store& store() { return *store_; }
  Backend& backend() { return *backend_; }
  RoomHub& roomHub() { return *roomHub_; }
  ChatHub& chatHub() { return *chatHub_; }
  const ServiceClock& clock() const { return *clock_; }

  // The room link of one client of a front: a HubRoomLink to this process's hub, or what the factory makes
  // (a cluster's link, which can take the client to a room of another node). Set the factory before the
  // first client and clear it after the last one.
  using RoomLinkFactory = std::function<std::unique_ptr<RoomHubLink>(RoomHubListener&, RefusalHandler)>;
  std::unique_ptr<RoomHubLink> makeRoomLink(RoomHubListener& listener, RefusalHandler onRefused);
  void setRoomLinkFactory(RoomLinkFactory factory) { roomLinkFactory_ = std::move(factory); }

 private:
  RoomLinkFactory roomLinkFactory_;
  SystemServiceClock systemClock_;
  const ServiceClock* clock_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<RoomHub> roomHub_;
  std::unique_ptr<ChatHub> chatHub_;
};

}  // namespace td
