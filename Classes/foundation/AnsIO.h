#pragma once

namespace ans {

class AnsIO {
public:
    // The target platform needs no directory creation: nothing is created and 1 is returned.
    static int mkpath(const char* path, unsigned mode);
};

}  // namespace ans
