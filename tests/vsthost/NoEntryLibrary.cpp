// A shared library that is not a VST 2 plug-in: it exports no entry point.
#if defined(_WIN32)
extern "C" __declspec(dllexport) int NotAPlugin() {
  return 42;
}
#else
extern "C" __attribute__((visibility("default"))) int NotAPlugin() {
  return 42;
}
#endif
