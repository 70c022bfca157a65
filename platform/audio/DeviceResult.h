#pragma once

// Results of the audio output and MIDI input devices; 0 is success.
enum DeviceResult : int {
    DeviceOk = 0,
    DeviceError = 1,
    DeviceBadId = 2,
    DeviceInvalidHandle = 5,
    DeviceNoDriver = 6,
    DeviceInvalidParam = 11,
    DeviceBadFormat = 32,
    DeviceStillPlaying = 33,
    DeviceUnprepared = 34,
};
