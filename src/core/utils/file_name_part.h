#pragma once

#include <QString>

namespace stellacast {

// A form of outside text (an id) that is safe inside a file name: letters, digits, "_" and "-"
// stay as they are, every other byte of its UTF-8 becomes "%" and two hex digits. Distinct
// texts give distinct names, and ids made only of safe characters keep their old file names.
QString safeFileNamePart(const QString& text);

}  // namespace stellacast
