#include "core/Shared.h"
#include "core/Private.h"
