// fontconfig keeps its configuration for the life of the process, and the text fields of
// the launcher and the loading screen load it; that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
