#pragma once
// What the lobby opens from the table's module, which sits beside the lobby's in the module
// graph: the launch links both and hands the lobby these screens.

// Sets the lobby's table screens; the launch calls it once, tests whenever they need them.
void installLobbyTableScreens();
