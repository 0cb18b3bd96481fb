// barestart: the floor for the start-up figure. A bare SDL program: it starts SDL's
// video, makes a window with a software renderer, presents one cleared frame and
// says when. It links SDL2 alone, so its time is the dynamic loader's and SDL's own.
// The window is the dummy video driver's (nothing shows, no display needed), as
// purrdash --headless needs none.
//
//   barestart          prints the same "startup: ... epoch S.US" line as
//                      purrdash --report-startup, which scripts/measure-startup.sh reads
#include <SDL.h>

#include <cstdio>
#include <ctime>

int main(int, char**) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "barestart: SDL video could not start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("barestart", 0, 0, 540, 960, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "barestart: no software renderer: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    std::printf("startup: first frame drawn; epoch %lld.%06ld\n", static_cast<long long>(wall.tv_sec),
                wall.tv_nsec / 1000);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
