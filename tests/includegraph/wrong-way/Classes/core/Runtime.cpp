#include <vector>
#include "Private.h"
#include "core/Shared.h"
#include "ui/Screen.h"
