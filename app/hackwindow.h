// Opening the hack window from the success window.
#pragma once

class Window1;

// Shows the hack window `patch` (created when first shown, reused while open).
void openHackWindow(Window1& main);
