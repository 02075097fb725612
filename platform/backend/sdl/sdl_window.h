// The SDL window behind a window of the window module, for code that must
// reach SDL itself (tests reading the window surface). Window thread only.
#pragma once

struct SDL_Window;

namespace plat::ui {
struct Window;
}

namespace plat::sdl {

// Null for a window that is gone or when the backend is not SDL.
SDL_Window* nativeWindow(plat::ui::Window* window);

}  // namespace plat::sdl
