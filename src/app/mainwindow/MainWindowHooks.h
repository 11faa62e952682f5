#pragma once

#include <functional>

namespace tw {

// Places where features built outside the window plug into its fixed
// sequences. An empty hook means the feature is not there yet and its step
// does nothing.
struct MainWindowHooks
{
    // Timer step 1: the reading controller moves on to the next document.
    // `readNextEnabled` is General/ReadNextDoc, read at each tick.
    std::function<void(bool readNextEnabled)> readNextStep;
    // Timer step 3: the talking clock checks whether to announce the time.
    std::function<void()> talkingClockStep;
    // A slider move has ended while a reading is in progress: the engine
    // layer applies the value at once (pitch 1014, speed 1015, volume 1016).
    std::function<void(int sliderId, int value)> applySliderValue;
    // The window's close box was used: the tray returns true when it has
    // hidden the window instead (General/ResidesTray); otherwise the close
    // ends the program.
    std::function<bool()> closeBoxHidesWindow;
};

} // namespace tw
