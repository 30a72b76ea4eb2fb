#include "Private.h"
#include "core/Shared.h"
#include <vector>
#include "ui/Screen.h"
