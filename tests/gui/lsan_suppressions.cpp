// fontconfig keeps process-lifetime caches that LeakSanitizer reports at exit; they are not
// ours and not leaks that grow.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
