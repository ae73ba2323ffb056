// The handlers of the main window's events.
#pragma once

namespace marvek {

void OnCreated();
void OnTextToHexClicked();
void OnHexToTextClicked();
void OnRemoveSpacesUpperClicked();
void OnRemoveSpacesLowerClicked();

}  // namespace marvek
