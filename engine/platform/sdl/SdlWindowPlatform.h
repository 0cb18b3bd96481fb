// The desktop window on SDL2: a resizable window, drawn either by an accelerated
// renderer with vsync or by our own software drawing on a surface of the window's size
// that each present copies to the window (see WindowRenderer: where the GL is itself a
// software rasteriser, or when asked, or when there is no accelerated renderer), and the
// window's events turned into engine input and life-cycle changes (see
// Platform::pollEvents).
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/platform/sdl/SdlRenderer.h"

namespace eng {

class SdlWindowPlatform : public Platform {
public:
    // nullptr and `whyNot` if there is no display to open a window on.
    static std::unique_ptr<SdlWindowPlatform> create(const PlatformOptions& options, std::string* whyNot);
    ~SdlWindowPlatform() override;

    bool isHeadless() const override { return false; }
    Renderer& getRenderer() override { return *renderer_; }
    Size getOutputSize() const override;
    void pollEvents() override;
    void present() override;
    Color4B readPixel(int x, int y) override;

    SDL_Window* getWindow() const { return window_; }
    // Drawing with our own software drawing on a surface of its own (else accelerated).
    bool isDrawingInSoftware() const { return surface_ != nullptr; }

protected:
    void waitForEvents(double seconds) override;
    bool writeScreenshot(const std::string& path) override;

private:
    SdlWindowPlatform() = default;
    void handle(const SDL_Event& e);
    Vec2 toDesign(float windowX, float windowY) const;
    void cancelTouches();
    bool makeAccelerated(std::string* error);
    bool makeSoftware(int width, int height, std::string* error);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    SDL_Surface* surface_ = nullptr;   // drawing in software: the frame, copied to the window
    bool presentFailed_ = false;       // said once
    bool videoStarted_ = false;
    bool vsync_ = false;
    bool mouseDown_ = false;
    Vec2 mouseAt_;
    std::map<SDL_FingerID, std::pair<int, Vec2>> fingers_;   // touch id, last design location
};

}  // namespace eng
