#pragma once
// The factory of the network entities, handed to the entity manager. The launch installs it;
// so does anything else that initialises the entities without the launch (tests, fuzzers).

// Sets the one factory on EntityMgr; calling it again changes nothing.
void installEntityFactory();
