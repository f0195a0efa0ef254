#pragma once

#include <QString>

namespace stellacast {

// Removes every web address from a failure text before it is shown, so that links carrying
// account names and passwords never reach the screen: each "http://" or "https://" followed by
// a run of non-white-space characters becomes "[link removed]".
QString sanitizeErrorMessage(const QString& text);

}  // namespace stellacast
