#include "core/Private.h"
#include "core/Shared.h"
