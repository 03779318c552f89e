/*
 * Assembles one process's services on a single store: SQLite opened from the settings, or a store
 * handed in. Both constructors meet in the second, which builds the backend over the store and
 * then the two hubs over the backend; makeRoomLink gives out client links to that room hub.
 */
#include "server/hosted_services.h"

namespace td {

namespace {
std::unique_ptr<Store> openSqlite(const HostedServicesSettings& settings) {
  SqliteStoreSettings s;
  s.path = SqliteStore::defaultPath(settings.dataDir);
  s.durability = settings.durability;
  return std::make_unique<SqliteStore>(s);
}
}  // namespace

HostedServices::HostedServices(HostedServicesSettings settings) : HostedServices(openSqlite(settings), settings) {}

HostedServices::HostedServices(std::unique_ptr<Store> store, HostedServicesSettings settings)
    : clock_(settings.clock ? settings.clock : &systemClock_), store_(std::move(store)) {
  backend_ = std::make_unique<Backend>(*store_, settings.backend, *clock_, settings.social);
  roomHub_ = std::make_unique<RoomHub>(*backend_, settings.room, clock_);
  chatHub_ = std::make_unique<ChatHub>(*backend_, settings.chat);
}

std::unique_ptr<RoomHubLink> HostedServices::makeRoomLink(RoomHubListener& listener, RefusalHandler onRefused) {
  // A set factory replaces the in-process link entirely; onRefused is moved on one path only.
  if (roomLinkFactory_) return roomLinkFactory_(listener, std::move(onRefused));
  return std::make_unique<HubRoomLink>(*roomHub_, listener, std::move(onRefused));
}

// Hubs go first: they hold references to the backend, which holds one to the store.
HostedServices::~HostedServices() {
  chatHub_.reset();
  roomHub_.reset();
  backend_.reset();
  store_.reset();
}

}  // namespace td
