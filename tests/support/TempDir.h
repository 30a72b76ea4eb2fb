/*
 * Gives a test a uniquely named folder for as long as the object lives; the path is empty if the
 * folder could not be made.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.

#include <cstdlib>
#include <fstream>
#include <string>

#include <ftw.h>
#include <unistd.h>

namespace supporttest {

class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/zipai-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_path = made ? made : "";
    }
    ~TempDir()
    {
        // FTW_DEPTH visits the contents before their folder, which could not be removed while
        // full; FTW_PHYS removes symbolic links themselves instead of following them.
        if (!m_path.empty())
            ::nftw(
                m_path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
                FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    std::string write(const std::string& name, const std::string& content) const
    {
        std::ofstream out(file(name), std::ios::binary);
        out << content;
        return file(name);
    }

private:
    std::string m_path;
};

}  // namespace supporttest
