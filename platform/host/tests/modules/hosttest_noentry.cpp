// A shared library that is no module: it exports no acrxEntryPoint.

extern "C" __attribute__((visibility("default"))) int hosttest_noentry_answer() { return 42; }
