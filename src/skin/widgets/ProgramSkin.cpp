/*
 * Loads the skin tables, then switches on the program-wide menu restyling.
 */
#include "skin/widgets/ProgramSkin.h"

#include "skin/core/SkinManager.h"
#include "skin/widgets/CCoolMenu.h"

namespace tw {

void LoadProgramSkin()
{
    skin::SkinManager::instance().LoadSkin();
    CCoolMenu::EnableProgramWide();
}

} // namespace tw
