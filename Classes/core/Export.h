#pragma once
// Marks a function the host calls by name. The shared library exports exactly these names
// (its version script lists them); everything else stays inside the library.
#define ZIPAI_EXPORT __attribute__((visibility("default")))
