// Fontconfig and Pango keep their font caches for the life of the process; the leak checker of
// the sanitizer build is told so, for the libraries only.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\nleak:libharfbuzz.so\n";
}
