// The services of the state container and how each is made. Adding a service is one entry
// here: a Make specialisation and the instantiation below it. service<T>() creates it on
// first use in the outermost scope; the scope destroys its entries in reverse order of creation.
#include "data/services/app_preferences_service.h"
#include "data/services/cloud/device_identity.h"
#include "data/services/cloud/dio_client.h"
#include "data/services/cloud/playlist_api_service.h"
#include "data/services/cloud/server_playlist_sync_service.h"
#include "data/services/playlist_parser_service.h"
#include "data/services/epg_service.h"
#include "data/services/local_database_service.h"
#include "data/services/parental_control_service.h"
#include "data/services/secure_store.h"
#include "presentation/providers/app_container.h"
#include "presentation/screens/browse/parental_gate.h"
#include "presentation/screens/parental/parental_pin.h"

namespace stellacast {

namespace {

// Declared but not defined: each service type needs its own specialisation, and Make<T>::make does
// not compile for any other T.
template <typename T>
struct Make;

template <>
struct Make<SecureStore> {
    static auto make(AppContainer&, const AppContainer::Dependencies& d) {
        // Built by the dependencies' factory; the result is owned by the outermost scope's
        // entries.
        return d.makeSecureStore();
    }
};

template <>
struct Make<AppPreferencesService> {
    static auto make(AppContainer&, const AppContainer::Dependencies& d) {
        return d.makePreferences();
    }
};

template <>
struct Make<LocalDatabaseService> {
    static auto make(AppContainer& c, const AppContainer::Dependencies&) {
        // Asking for SecureStore here creates it first if needed, so the store is made before the
        // database service and, with reverse-order destruction, outlives it.
        return std::make_unique<LocalDatabaseService>(c.service<SecureStore>());
    }
};

template <>
struct Make<ParentalControlService> {
    static auto make(AppContainer& c, const AppContainer::Dependencies&) {
        return std::make_unique<ParentalControlService>(c.service<SecureStore>());
    }
};

template <>
struct Make<EpgService> {
    static auto make(AppContainer&, const AppContainer::Dependencies&) {
        return std::make_unique<EpgService>();
    }
};

template <>
struct Make<PlaylistParserService> {
    static auto make(AppContainer&, const AppContainer::Dependencies&) {
        return std::make_unique<PlaylistParserService>();
    }
};

template <>
struct Make<DioClient> {
    static auto make(AppContainer& c, const AppContainer::Dependencies& d) {
        auto client = std::make_unique<DioClient>(cloudBaseUrl(), &c.service<SecureStore>());
        // Set only when the dependencies give a retry base; otherwise the client's own setting
        // stays.
        if (d.cloudRetryBase) client->settings().retryBase = *d.cloudRetryBase;
        return client;
    }
};

template <>
struct Make<PlaylistApiService> {
    static auto make(AppContainer& c, const AppContainer::Dependencies&) {
        return std::make_unique<PlaylistApiService>(c.service<DioClient>());
    }
};

template <>
struct Make<ServerPlaylistSyncService> {
    static auto make(AppContainer& c, const AppContainer::Dependencies&) {
        return std::make_unique<ServerPlaylistSyncService>(c.service<LocalDatabaseService>());
    }
};

template <>
struct Make<DeviceIdentity> {
    static auto make(AppContainer& c, const AppContainer::Dependencies& d) {
        SecureStore* store = d.noSecureStore ? nullptr : &c.service<SecureStore>();
        auto identity = std::make_unique<DeviceIdentity>(store, c.service<DioClient>());
        // Set on every identity, false included, so the flag always matches the dependencies.
        identity->setDisabled(d.cloudDisabled);
        return identity;
    }
};

template <>
struct Make<ParentalGate> {
    static auto make(AppContainer& c, const AppContainer::Dependencies&) {
        auto gate = std::make_unique<ParentalGate>();
        // The asker holds a QPointer, so a PIN prompt after the container is deleted is passed
        // null rather than a dangling pointer.
        gate->setAsker([container = QPointer<AppContainer>(&c)] { return askParentalPin(container); });
        return gate;
    }
};

}  // namespace

// Resolves in the outermost scope whichever scope is asked, so each service exists once per run.
template <typename T>
T& AppContainer::service() {
    AppContainer& root = outermost();
    // The factory receives the root, so service<T>() calls made inside a factory also land there
    // and run in dependency order.
    return root.m_entries.get<T>([&] { return Make<T>::make(root, root.dependencies()); });
}

// Explicit instantiations: the template is defined only in this file, so other files can link only
// against these types.
template SecureStore& AppContainer::service<SecureStore>();
template AppPreferencesService& AppContainer::service<AppPreferencesService>();
template LocalDatabaseService& AppContainer::service<LocalDatabaseService>();
template ParentalControlService& AppContainer::service<ParentalControlService>();
template EpgService& AppContainer::service<EpgService>();
template PlaylistParserService& AppContainer::service<PlaylistParserService>();
template DioClient& AppContainer::service<DioClient>();
template PlaylistApiService& AppContainer::service<PlaylistApiService>();
template ServerPlaylistSyncService& AppContainer::service<ServerPlaylistSyncService>();
template DeviceIdentity& AppContainer::service<DeviceIdentity>();
template ParentalGate& AppContainer::service<ParentalGate>();

}  // namespace stellacast
