// A shared library without the entry "main".
extern "C" __attribute__((visibility("default"))) int NotAPluginEntry() {
    return 1;
}
