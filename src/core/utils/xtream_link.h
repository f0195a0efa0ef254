#pragma once

#include <QString>
#include <optional>

namespace stellacast {

// An Xtream Codes account as found in a pasted M3U link.
struct XtreamCredentials {
    QString baseUrl;  // scheme://host, plus :port when the link names a non-default port
    QString username;
    QString password;

    friend bool operator==(const XtreamCredentials&, const XtreamCredentials&) = default;
};

// Recognises an http(s) link whose query carries non-blank "username" and "password"
// parameters (the form in which Xtream Codes servers hand out M3U addresses). Never fails:
// anything else gives nothing.
std::optional<XtreamCredentials> tryExtractXtreamCredentials(const QString& link);

}  // namespace stellacast
