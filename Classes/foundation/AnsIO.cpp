/*
 * Ignores both arguments and returns 1 without touching the file system.
 */
#include "foundation/AnsIO.h"

namespace ans {

int AnsIO::mkpath(const char*, unsigned) { return 1; }

}  // namespace ans
