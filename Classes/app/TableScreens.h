#pragma once
// The lobby and the table sit beside each other in the module graph and neither may name the
// other; the launch, which links both, hands each the screens it opens of the other's module.

// The lobby's table scene and level-change screen with its relief request, and the table's
// match prompt. Called once at launch, before the first screen; tests call it as they need.
void installTableScreens();
