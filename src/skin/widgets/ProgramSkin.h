#pragma once

namespace tw {

// At the main window's initialisation, before anything is drawn: reads the
// skin file (the user's, else the one in the program data) into the skin
// tables and switches the program-wide menu restyling on by the
// "CoolMenuEnable" setting.
void LoadProgramSkin();

} // namespace tw
