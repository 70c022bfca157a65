/*
 * Changes SIGPIPE from its default action to ignored, checking once per process and leaving any
 * other setting alone.
 */
#include "platform/audio/BrokenPipes.h"

#include <mutex>
#include <signal.h>

void IgnoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current = {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            signal(SIGPIPE, SIG_IGN);
    });
}
