// zipai: the game on a desktop, standing in for the phone's host application.
#include <SDL.h>
#include <signal.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <iostream>
#include <string>
#include <vector>

#include "host/desktop/DesktopHost.h"
#include "host/desktop/HostOptions.h"
#include "host/desktop/QuitSignal.h"

int main(int argc, char** argv)
{
    const std::string program = argc > 0 ? argv[0] : "zipai";
    const desktop::ParsedOptions parsed = desktop::parseHostOptions(
        std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), desktop::processEnvironment());
    if (!parsed.ok()) {
        std::cerr << "zipai: " << parsed.error << "\n(see " << program << " --help)\n";
        return 2;
    }
    if (parsed.options.helpRequested) {
        std::cout << desktop::usageText(program);
        return 0;
    }
#if defined(__GLIBC__)
    // Decoded pictures are large and short-lived: their pixels are freed once the renderer
    // holds its copy. By default the allocator raises its mmap threshold after the first such
    // free, and later pictures then come from the heap, whose freed middle stays resident.
    // A fixed threshold keeps every picture buffer in its own mapping, given back when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Every thread would otherwise get an allocator arena of its own, and the loading screen's
    // decoding pool alone brings eight: their scraps add over a megabyte to the peak, while the
    // few allocations these threads make hardly contend.
    mallopt(M_ARENA_MAX, 2);
#endif
    // A peer closing its socket must not kill the game mid-send.
    signal(SIGPIPE, SIG_IGN);
    desktop::QuitSignal::install();
    int exitCode = 0;
    {
        desktop::DesktopHost host(parsed.options, std::cout);
        exitCode = host.run();
    }
    // Everything SDL opened for the window (its session-bus link among them) is closed.
    SDL_Quit();
    return exitCode;
}
