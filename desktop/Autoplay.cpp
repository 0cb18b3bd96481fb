#include "desktop/Autoplay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "desktop/DesktopHost.h"
#include "desktop/SceneDump.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"
#include "game/actors/BaseSprite.h"
#include "game/actors/CatSprite.h"
#include "game/actors/MapSprite.h"
#include "game/actors/PropNode.h"
#include "game/app/MainScene.h"
#include "game/names/LayerNames.h"
#include "game/rules/Planner.h"
#include "game/rules/RunStep.h"
#include "game/run/GameLayer.h"

namespace {

constexpr const char* kTag = "autoplay";
constexpr float kReactionSeconds = 0.25f;   // as a player: taps at least this far apart, when it can
const eng::Vec2 kTapAt(270, 600);          // on the track: no widget of the HUD there
constexpr unsigned long kSettleFrames = 24; // a dialog's pop-in before a press
constexpr unsigned long kPressEvery = 40;   // frames between presses on the same screen
constexpr unsigned long kOverlayTapAfter = 60;              // a second of the host's placeholder
constexpr eng::Vec2 kOverlayTapAt{270, 150};                // below its box: "tap to close"

float frameSeconds() { return static_cast<float>(eng::Director::getInstance().getAnimationInterval()); }

// The scroll of each frame ahead, as the run will make it: the run's frame (its track
// and its ramp) stepped over a copy of its state, then the slots' countdown.
class Forecast {
public:
    explicit Forecast(const GameLayer& run)
        : speed_(run.getSpeed()), factor_(run.getSpeedFactor()), distance_(run.getDistance()) {
        for (const eng::RefPtr<PropNode>& slot : run.getPropSlots()) {
            if (slot->getPropId() != 0) props_.push_back({slot->getPropId(), slot->getRemainingTime()});
        }
    }

    std::vector<float> scroll(int frames, float dt) {
        std::vector<float> out;
        out.reserve(static_cast<std::size_t>(frames));
        for (int t = 0; t < frames; ++t) {
            rules::stepFrame(*this, dt);
            out.push_back(d_);
            countDownProps(dt);
        }
        return out;
    }

    // The run's frame: the planner moves the cat and the chunks itself; only the
    // scroll and the ramp are forecast here.
    void moveBackground(float) {}
    void moveCat(float) {}
    void moveTrack(float dt) {
        const rules::TrackStep step = rules::scrollTrack(speed_, dt, distance_, 0, 0);
        d_ = step.d;
        distance_ = step.distance;
    }
    void updateScore(float) { rules::rampStep(rules::scoreOf(distance_), !props_.empty(), &factor_, &speed_); }
    void checkCollision(float) {}

private:
    void countDownProps(float dt) {
        for (auto it = props_.begin(); it != props_.end();) {
            if (!rules::propTimeRunsOut(&it->left, dt)) {
                ++it;
                continue;
            }
            // The pear's and the windmill's end give back the speed of the factor.
            if (it->id == rules::kPropPear || it->id == rules::kPropWindmill) {
                speed_ = rules::speedFor(factor_, false, false);
            }
            it = props_.erase(it);
        }
    }

    struct Running {
        int id;
        float left;
    };
    float speed_, factor_;
    int distance_;
    float d_ = 0;
    std::vector<Running> props_;
};

rules::PlanInput planInput(const GameLayer& run, unsigned long sinceTap, float reaction, int horizon) {
    rules::PlanInput in;
    const float dt = frameSeconds();
    in.rules = rules::CatRules::make(dt, reaction);
    const CatSprite* cat = run.getCat();
    in.cat.x = cat->getPositionX();
    in.cat.direction = static_cast<std::int8_t>(cat->getDirection() == -1 ? -1 : 1);
    in.cat.jumping = cat->isJumping();
    in.cat.lock = cat->getJumpLock();
    in.cat.sinceTap = static_cast<std::uint8_t>(std::min<unsigned long>(sinceTap, 127));
    // The blink's last frame may already count: one frame of it is given up.
    in.harmlessFrames = std::max(0, rules::framesFor(cat->getInvincibleLeft(), dt) - 1);
    const MapSprite* chunks[] = {run.getChunkA(), run.getChunkB()};
    for (int c = 0; c < 2; ++c) {
        in.chunkY.push_back(chunks[c]->getPositionY());
        for (const eng::Node* child : chunks[c]->getChildren()) {
            const auto* s = dynamic_cast<const BaseSprite*>(child);
            if (!s || s->isDestroyed()) continue;
            const int type = const_cast<BaseSprite*>(s)->getSpriteType();
            in.objects.push_back(rules::PlanObject{s->getLocalRect(), c, rules::isHarmful(type),
                                                   rules::contactOf(type) == rules::Contact::Coin});
        }
    }
    in.scroll = Forecast(run).scroll(horizon, dt);
    return in;
}

GameLayer* runningGame() {
    MainScene* root = MainScene::g_mainScene;
    return root ? dynamic_cast<GameLayer*>(root->getChildByName(LayerName::kGame)) : nullptr;
}

}  // namespace

void Autoplay::beforeFrame(unsigned long frame) {
    if (!enabled_) return;
    GameLayer* run = runningGame();
    if (run != run_) {
        if (run) ++stats_.runs;
        run_ = run;
        plan_.clear();
        wasDead_ = false;
        aliveFrames_ = 0;
    }
    if (run) {
        const bool dead = run->isDead();
        if (dead && !wasDead_) ++stats_.deaths;
        wasDead_ = dead;
        if (dead) aliveFrames_ = 0;
        if (!run->isPaused() && !run->isOver() && !dead) {
            ++stats_.framesInRun;
            ++aliveFrames_;
            if (dieAfterSeconds_ > 0 && aliveFrames_ * frameSeconds() >= dieAfterSeconds_) {
                plan_.clear();   // the cat clings to its wall until something hits it
                return;
            }
            playRun(run, frame);
            return;
        }
    }
    if (menus_) pressAroundTheRun(frame);
}

void Autoplay::playRun(GameLayer* run, unsigned long frame) {
    const auto started = std::chrono::steady_clock::now();
    decide(run, frame);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    stats_.planSeconds += took;
    stats_.worstPlanSeconds = std::max(stats_.worstPlanSeconds, took);
}

void Autoplay::decide(GameLayer* run, unsigned long frame) {
    const CatSprite* cat = run->getCat();
    if (!cat || run->isPropActive(4) || cat->getIsUseFengChe()) {
        plan_.clear();   // the windmill leaps by itself and takes no taps
        return;
    }
    const unsigned long sinceTap = tapped_ ? frame - lastTapFrame_ : 127;
    // The part of the plan for the frames stepped since it was made is spent.
    if (!plan_.empty() && frame > planFrame_) {
        const std::size_t spent = std::min<std::size_t>(plan_.size(), frame - planFrame_);
        plan_.erase(plan_.begin(), plan_.begin() + static_cast<long>(spent));
    }
    planFrame_ = frame;

    rules::PlanInput in = planInput(*run, sinceTap, kReactionSeconds, kHorizonFrames);
    if (plan_.empty() || !rules::survives(in, plan_)) {
        ++stats_.replans;
        rules::Plan plan = rules::planTaps(in);
        if (!plan.found) {
            // Faster than a player would, if that is what it takes; then a nearer horizon.
            in = planInput(*run, sinceTap, 0, kHorizonFrames);
            plan = rules::planTaps(in);
        }
        if (!plan.found) {
            in = planInput(*run, sinceTap, 0, kHorizonFrames / 2);
            plan = rules::planTaps(in);
        }
        if (!plan.found) {
            ++stats_.planless;
            plan_.clear();
            return;
        }
        plan_ = std::move(plan.taps);
    }
    if (!plan_.empty() && plan_.front()) {
        eng::Director& director = eng::Director::getInstance();
        director.queueTouch(eng::TouchPhase::Began, 0, kTapAt);
        director.queueTouch(eng::TouchPhase::Ended, 0, kTapAt);
        ++stats_.taps;
        lastTapFrame_ = frame;
        tapped_ = true;
    }
}

void Autoplay::pressAroundTheRun(unsigned long frame) {
    eng::Scene* scene = eng::Director::getInstance().getRunningScene();
    MainScene* root = MainScene::g_mainScene;
    if (!scene || !root || scene != root || root->getChildren().empty()) return;
    // The host's placeholder answers by itself in scripted and headless runs (after 30
    // frames); in a window it waits for a tap, which comes later than that, so that the
    // headless runs stay as they are.
    if (scene->getChildByName(DesktopHost::kOverlayName)) {
        if (!overlayUp_) {
            overlayUp_ = true;
            overlaySince_ = frame;
        } else if (frame >= overlaySince_ + kOverlayTapAfter) {
            eng::Director& director = eng::Director::getInstance();
            director.queueTouch(eng::TouchPhase::Began, 0, kOverlayTapAt);
            director.queueTouch(eng::TouchPhase::Ended, 0, kOverlayTapAt);
            ++stats_.presses;
            overlaySince_ = frame;   // once more in a while if it is still up
        }
        return;
    }
    overlayUp_ = false;
    const std::string top = root->getChildren().back()->getName();
    if (top != topLayer_) {
        topLayer_ = top;
        topSince_ = frame;
        pressesOnTop_ = 0;
    }
    if (frame < topSince_ + kSettleFrames + kPressEvery * static_cast<unsigned long>(pressesOnTop_)) return;

    // What a player who wants to play on presses on each screen, first match wins.
    struct Press {
        const char* layer;
        const char* buttons[2];
    };
    static const Press kPresses[] = {
        {LayerName::kMain, {"btn_start", nullptr}},
        {LayerName::kShop, {"btn_start", "btn_close"}},        // mode 2 hides its start button
        {LayerName::kGift, {"btn_lingqu", nullptr}},
        {LayerName::kNotice, {"Button_know", "Button_ok"}},
        {LayerName::kReviveOffer, {"Button_ok", nullptr}},
        {LayerName::kDead, {"Button_revive", nullptr}},
        {LayerName::kResult, {"Button_continue", nullptr}},
        {LayerName::kTian, {"Button_close", nullptr}},
        {LayerName::kTip, {"Button_close", nullptr}},
    };
    // A cat let die (setDieAfter) takes each way back in turn: every second death is
    // declined (the death dialog counts down to the result, the offer and the revive
    // gift are closed), so that runs end and new ones start.
    static const Press kDeclines[] = {
        {LayerName::kDead, {nullptr, nullptr}},
        {LayerName::kReviveOffer, {"Button_close", nullptr}},
        {LayerName::kGift, {"btn_close", nullptr}},
    };
    const bool decline = dieAfterSeconds_ > 0 && stats_.deaths % 2 == 0 && run_;
    auto pressFor = [&](const std::string& layer) -> const Press* {
        if (decline) {
            for (const Press& p : kDeclines)
                if (layer == p.layer) return &p;
        }
        for (const Press& p : kPresses)
            if (layer == p.layer) return &p;
        return nullptr;
    };
    if (const Press* found = pressFor(top)) {
        const Press& p = *found;
        for (const char* name : p.buttons) {
            if (!name) continue;
            eng::Widget* button = findTopmostWidget(root->getChildren().back(), name);
            if (!button || !button->isTouchEnabled() || !button->isEnabled()) continue;
            const eng::Vec2 at = worldCentre(button);
            eng::Director& director = eng::Director::getInstance();
            director.queueTouch(eng::TouchPhase::Began, 0, at);
            director.queueTouch(eng::TouchPhase::Ended, 0, at);
            ENG_LOGI(kTag, "frame %lu: %s: %s", frame, top.c_str(), name);
            ++stats_.presses;
            ++pressesOnTop_;
            return;
        }
    }
}

std::string Autoplay::summary() const {
    char line[256];
    std::snprintf(line, sizeof line,
                  "autoplay: %lu frames of run, %lu taps, %lu runs, %lu deaths, %lu plans, %lu frames without a "
                  "plan, %lu presses; looking ahead took %.1f ms a frame on average, %.1f ms at most",
                  stats_.framesInRun, stats_.taps, stats_.runs, stats_.deaths, stats_.replans, stats_.planless,
                  stats_.presses, stats_.framesInRun ? stats_.planSeconds * 1e3 / stats_.framesInRun : 0.0,
                  stats_.worstPlanSeconds * 1e3);
    return line;
}
