#include "playback/engine_initialization.h"

#include <mpv/client.h>

#include <QString>
#include <clocale>
#include <cstring>
#include <memory>

#include "core/utils/error.h"

namespace stellacast {

void initializeMediaEngine() {
    // libmpv refuses to create a handle under any other numeric locale.
    std::setlocale(LC_NUMERIC, "C");

    const unsigned long version = mpv_client_api_version();
    if ((version >> 16) != MPV_CLIENT_API_VERSION >> 16)
        throw Error(QStringLiteral("The media engine library has an incompatible version."));

    std::unique_ptr<mpv_handle, decltype(&mpv_terminate_destroy)> handle(mpv_create(),
                                                                         &mpv_terminate_destroy);
    if (!handle) throw Error(QStringLiteral("The media engine could not be created."));
    // A probe handle: no window, no audio output, no configuration files from the user.
    mpv_set_option_string(handle.get(), "vo", "null");
    mpv_set_option_string(handle.get(), "ao", "null");
    mpv_set_option_string(handle.get(), "config", "no");
    mpv_set_option_string(handle.get(), "ytdl", "no");
    const int status = mpv_initialize(handle.get());
    if (status < 0)
        throw Error(QStringLiteral("The media engine could not be initialised: %1")
                        .arg(QString::fromUtf8(mpv_error_string(status))));
}

}  // namespace stellacast
