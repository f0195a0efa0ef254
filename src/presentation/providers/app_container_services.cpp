// The services of the state container and how each is made. Adding a service is one entry
// here: a Make specialisation and the instantiation below it. service<T>() creates it on
// first use in the outermost scope; the scope destroys its entries in reverse order of creation.
#include "data/services/app_preferences_service.h"
#include "data/services/epg_service.h"
#include "data/services/local_database_service.h"
#include "data/services/parental_control_service.h"
#include "data/services/secure_store.h"
#include "presentation/providers/app_container.h"

namespace stellacast {

namespace {

template <typename T>
struct Make;

template <>
struct Make<SecureStore> {
    static auto make(AppContainer&, const AppContainer::Dependencies& d) {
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

}  // namespace

template <typename T>
T& AppContainer::service() {
    AppContainer& root = outermost();
    return root.m_entries.get<T>([&] { return Make<T>::make(root, root.dependencies()); });
}

template SecureStore& AppContainer::service<SecureStore>();
template AppPreferencesService& AppContainer::service<AppPreferencesService>();
template LocalDatabaseService& AppContainer::service<LocalDatabaseService>();
template ParentalControlService& AppContainer::service<ParentalControlService>();
template EpgService& AppContainer::service<EpgService>();

}  // namespace stellacast
