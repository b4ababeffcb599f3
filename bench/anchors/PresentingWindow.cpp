// The anchor for the running client's frames: a bare SDL program with a window of the
// client's size that fills and shows its whole window surface every 16 ms (about 60 frames a
// second, presented the way the client presents: no framebuffer acceleration) until the window
// is asked to close. The cost of one of its frames is what a frame costs at the least.
#include <SDL.h>

int main(int, char**) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("Frame anchor", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 1024, 768, 0);
    if (!window) return 1;
    for (Uint8 shade = 0;; ++shade) {
        SDL_Event event;
        bool quit = false;
        while (SDL_PollEvent(&event)) quit = quit || event.type == SDL_QUIT;
        if (quit) break;
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) return 1;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x20, 0x60, shade));
        SDL_UpdateWindowSurface(window);
        SDL_Delay(16);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
