#pragma once
// The table and the screens of the ui module sit beside each other in the module graph; the
// launch, which links both, hands each the other's screens it opens: the table's view half
// (the root view), and the lobby, the prompt boxes and the gift box the table opens.

void installTable();
