import Stellacast

// The file main() loads; the app root is StellacastApp.
StellacastApp {}
