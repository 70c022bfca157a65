/*
 * Exports the entry point the host calls, as the symbol main; null means allocation failed.
 */
#include "player/SfzPlayer.h"

#include <new>

extern "C" __attribute__((visibility("default"))) AEffect*
SfzPluginMain(audioMasterCallback host) __asm__("main");

AEffect* SfzPluginMain(audioMasterCallback host) {
    auto* player = new (std::nothrow) SfzPlayer(host);
    return player ? player->Effect() : nullptr;
}
