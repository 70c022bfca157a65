#pragma once

// The fixture of the tests that drive the shared library as the host does.

#include "tests/player/PlayerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The level of a mono sample in the centre: -3 dB on each side.
inline const double Centre = 20.0 * std::log10(M_SQRT1_2);

class PlayerTest : public ::testing::Test {
protected:
    PlayerTest() : player_(PluginDriver::FromLibrary(SFZ_DLL)) {}

    std::string Wave(const std::string& name, const WaveParams& wave) {
        std::string path = folder_.Path() + "/" + name;
        WriteWave(path, wave);
        return path;
    }
    void LoadText(const std::string& text) { player_.Load(folder_.Write("test.sfz", text)); }
    // Plays one note for the given seconds, then renders on after its release.
    void Play(int key, int velocity, double held, double total) {
        player_.NoteOn(key, velocity);
        player_.RenderUntil(held);
        player_.NoteOff(key);
        player_.RenderUntil(total);
    }
    // Renders a note alone: sounds off before and after, output cleared first.
    void PlayAlone(int key, int velocity = 100, int blocks = 3) {
        player_.Clear();
        player_.NoteOn(key, velocity);
        player_.Render(blocks);
        player_.Send(0xB0, 120, 0);
        player_.Render(1);
    }
    const std::vector<float>& L() const { return player_.Left(); }
    const std::vector<float>& R() const { return player_.Right(); }

    ScratchFolder folder_;
    PluginDriver player_;
};
