// A shared library without the entry "main".

#include "tests/support/TestPlugin.h"

TEST_PLUGIN_EXPORT int NotAPluginEntry() {
    return 1;
}
