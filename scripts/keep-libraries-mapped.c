/* Preloaded into sanitizer runs only. Qt unloads its plugins as a process ends, before
 * LeakSanitizer looks for leaks: the caches a plugin keeps in its own globals are then no
 * longer reachable from anything mapped, and are reported as leaked from an unknown module.
 * Keeping every library mapped until the end lets those caches be seen for what they are. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
