#pragma once
#include "core/Shared.h"
