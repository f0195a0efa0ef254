#pragma once

namespace stellacast {

// Prepares the media engine layer before any window exists: libmpv must be loadable and a
// handle must be creatable and initialisable. Throws Error with libmpv's reason otherwise.
// Requires LC_NUMERIC to be "C", which libmpv insists on.
void initializeMediaEngine();

}  // namespace stellacast
