#pragma once
// The lobby and the table sit beside each other in the module graph and neither may name the
// other; the launch, which links both, hands each the screens it opens of the other's module.

// The lobby's table scene; the lobby, prompt boxes and match prompt the table opens. Called
// once at launch, before the first screen.
void installTableScreens();
// The table's view half, the root view with every table view under it.
void installTableView();
