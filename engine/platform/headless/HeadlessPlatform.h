// The headless platform: no window and no events; frames are drawn by the software
// SDL_Renderer into an offscreen RGBA surface, which screenshots and pixel probes read.
#pragma once

#include <SDL.h>

#include <memory>

#include "engine/platform/Platform.h"
#include "engine/platform/sdl/SdlRenderer.h"

namespace eng {

class HeadlessPlatform : public Platform {
public:
    // nullptr and one log line if the surface or its renderer can't be made.
    static std::unique_ptr<HeadlessPlatform> create(int width, int height);
    ~HeadlessPlatform() override;

    bool isHeadless() const override { return true; }
    Renderer& getRenderer() override { return *renderer_; }
    Size getOutputSize() const override;
    void pollEvents() override {}
    void present() override {}
    Color4B readPixel(int x, int y) override;

protected:
    void waitForEvents(double) override {}
    bool writeScreenshot(const std::string& path) override;

private:
    HeadlessPlatform() = default;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace eng
