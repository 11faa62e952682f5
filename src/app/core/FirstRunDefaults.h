#pragma once

namespace tw {

class Profile;

// Writes the defaults of the keys that must always hold a usable value.
// Runs at every start: a key is written when it reads as missing or as its
// "missing" sentinel, so some stored values (an empty alarm text, a font
// height of 0) count as missing too. Returns the speak type read, or 0.
int WriteFirstRunDefaults(const Profile& profile);

} // namespace tw
