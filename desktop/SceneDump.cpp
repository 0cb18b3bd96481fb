#include "desktop/SceneDump.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "desktop/Messages.h"

#include "engine/base/Log.h"
#include "engine/actions/ActionManager.h"
#include "engine/armature/Armature.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scheduler.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Widget.h"
#include "game/actors/BaseSprite.h"
#include "game/actors/CatSprite.h"
#include "game/actors/MapSprite.h"
#include "game/actors/PropNode.h"
#include "game/actors/SpriteManager.h"
#include "game/app/MainScene.h"
#include "game/run/GameLayer.h"

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void number(Writer& w, const char* key, float v) {
    w.Key(key);
    // Three decimals; whole numbers as integers, so dumps read and diff plainly.
    const double rounded = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
    if (rounded == std::floor(rounded) && std::fabs(rounded) < 1e15) {
        w.Int64(static_cast<long long>(rounded));
    } else {
        w.Double(rounded);
    }
}

void string(Writer& w, const char* key, const std::string& v) {
    w.Key(key);
    w.String(v.c_str(), static_cast<rapidjson::SizeType>(v.size()));
}

void flag(Writer& w, const char* key, bool v) {
    w.Key(key);
    w.Bool(v);
}

void integer(Writer& w, const char* key, long long v) {
    w.Key(key);
    w.Int64(v);
}

const char* deathRouteName(GameLayer::DeathRoute route) {
    switch (route) {
        case GameLayer::DeathRoute::None: return "none";
        case GameLayer::DeathRoute::Offer: return "offer";
        case GameLayer::DeathRoute::Dialog: return "dialog";
        case GameLayer::DeathRoute::Gift: return "gift";
    }
    return "none";
}

void trackObject(Writer& w, const BaseSprite* s, bool withChunk) {
    w.StartObject();
    if (withChunk) {
        const auto* chunk = dynamic_cast<const MapSprite*>(s->getParent());
        integer(w, "map", chunk ? chunk->getMapId() : 0);
    }
    integer(w, "id", s->getPlacementId());
    integer(w, "type", const_cast<BaseSprite*>(s)->getSpriteType());
    number(w, "x", s->getPos().x);
    number(w, "y", s->getPos().y);
    flag(w, "destroyed", s->isDestroyed());
    w.EndObject();
}

// What the run is doing, beside its nodes: the numbers of the run, the cat, the live
// chunks with their objects, the collision registry, the prop slots and the dialogs
// open over it (README, "The run in a dump").
void runState(Writer& w, const GameLayer& run) {
    w.Key("run");
    w.StartObject();
    integer(w, "distance", run.getDistance());
    integer(w, "score", run.getScore());
    number(w, "speed", run.getSpeed());
    number(w, "speedFactor", run.getSpeedFactor());
    integer(w, "nextMapId", run.getNextMapId());
    integer(w, "level", run.getLevel());
    integer(w, "combo", run.getComboCount());
    integer(w, "coinFactor", run.getCoinFactor());
    w.Key("props");
    w.StartObject();
    for (int id = 1; id <= 4; ++id) flag(w, std::to_string(id).c_str(), run.isPropActive(id));
    w.EndObject();
    flag(w, "paused", run.isPaused());
    flag(w, "over", run.isOver());
    string(w, "death", deathRouteName(run.getDeathRoute()));
    flag(w, "tianPending", run.isTianPending());
    integer(w, "teachPage", run.getTeachPage());
    flag(w, "music", run.isMusicOn());

    if (const CatSprite* cat = run.getCat()) {
        w.Key("cat");
        w.StartObject();
        number(w, "x", cat->getPositionX());
        number(w, "y", cat->getPositionY());
        integer(w, "direction", cat->getDirection());
        flag(w, "jumping", cat->isJumping());
        flag(w, "canJump", cat->getCanJump());
        flag(w, "helmet", cat->getIsUseToukui());
        flag(w, "windmill", cat->getIsUseFengChe());
        flag(w, "invincible", cat->getIsWuDi());
        const eng::Armature* look = cat->getArmature();
        integer(w, "animation", look ? look->getCurrentAnimation() : -1);
        w.EndObject();
    }

    w.Key("chunks");
    w.StartArray();
    for (const MapSprite* chunk : {run.getChunkA(), run.getChunkB()}) {
        if (!chunk) continue;
        w.StartObject();
        integer(w, "mapId", chunk->getMapId());
        number(w, "y", chunk->getPositionY());
        w.Key("objects");
        w.StartArray();
        for (const eng::Node* child : chunk->getChildren()) {
            if (const auto* s = dynamic_cast<const BaseSprite*>(child)) trackObject(w, s, false);
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();

    // The registry serves one run at a time: its lists are shown with that run only.
    const SpriteManager* registry = SpriteManager::getInstance();
    if (registry->getGameLayer() == &run) {
        w.Key("registry");
        w.StartObject();
        integer(w, "pending", static_cast<long long>(registry->getPending().size()));
        integer(w, "active", static_cast<long long>(registry->getActive().size()));
        w.Key("activeObjects");
        w.StartArray();
        for (const eng::RefPtr<BaseSprite>& s : registry->getActive()) trackObject(w, s.get(), true);
        w.EndArray();
        w.EndObject();
    }

    w.Key("slots");
    w.StartArray();
    for (const eng::RefPtr<PropNode>& slot : run.getPropSlots()) {
        w.StartObject();
        integer(w, "prop", slot->getPropId());
        integer(w, "row", slot->getPosIndex());
        number(w, "remaining", slot->getPropId() ? slot->getRemainingTime() : 0.0f);
        w.EndObject();
    }
    w.EndArray();

    // The layers above the run on the root scene: its dialogs, by name.
    w.Key("dialogs");
    w.StartArray();
    if (const eng::Node* root = run.getParent()) {
        bool above = false;
        for (const eng::Node* layer : root->getChildren()) {
            if (above) w.String(layer->getName().c_str());
            above = above || layer == &run;
        }
    }
    w.EndArray();
    w.EndObject();
}

long long countNodes(const eng::Node* n) {
    long long total = 1;
    for (const eng::Node* child : n->getChildren()) total += countNodes(child);
    return total;
}

// What a long session could pile up, beside the tree: for soak runs that sample it over
// an hour and want every series flat.
void stats(Writer& w, const eng::Node* root) {
    eng::Director& director = eng::Director::getInstance();
    w.Key("stats");
    w.StartObject();
    integer(w, "nodes", root ? countNodes(root) : 0);
    integer(w, "textures", static_cast<long long>(eng::TextureCache::getInstance().size()));
    integer(w, "updates", static_cast<long long>(director.getScheduler().updateCount()));
    integer(w, "timers", static_cast<long long>(director.getScheduler().timerCount()));
    integer(w, "actions", static_cast<long long>(director.getActionManager().getNumberOfRunningActions()));
    integer(w, "observers", static_cast<long long>(eng::NotificationCenter::getInstance().observerCount()));
    const SpriteManager* registry = SpriteManager::getInstance();
    integer(w, "registryPending", static_cast<long long>(registry->getPending().size()));
    integer(w, "registryActive", static_cast<long long>(registry->getActive().size()));
    w.EndObject();
}

// A touch at the widget's centre would reach it now: its own test (it takes touches,
// is enabled, it and every ancestor are visible, and it covers the point; a dialog
// still scaled to nothing, before its pop-in, covers none), and no widget drawn above
// it that takes touches there stops the touch first (a dialog over it).
bool takesTouchesNow(const eng::Widget* widget) {
    const eng::Vec2 centre = worldCentre(widget);
    return widget->isTouchEnabled() && widget->isEnabled() && widget->isVisibleInTree() && widget->hitTest(centre) &&
           eng::Director::getInstance().getEventDispatcher().swallowerAt(centre) == widget;
}

void node(Writer& w, const eng::Node* n) {
    const auto* widget = dynamic_cast<const eng::Widget*>(n);
    w.StartObject();
    string(w, "name", n->getName());
    string(w, "kind", n->getKind());
    w.Key("visible");
    w.Bool(n->isVisible());
    w.Key("touchable");
    w.Bool(widget && takesTouchesNow(widget));
    number(w, "x", n->getPositionX());
    number(w, "y", n->getPositionY());
    number(w, "width", n->getContentSize().width);
    number(w, "height", n->getContentSize().height);
    number(w, "scaleX", n->getScaleX());
    number(w, "scaleY", n->getScaleY());
    w.Key("opacity");
    w.Int(n->getOpacity());
    if (widget) {
        if (!widget->getPictureName().empty()) string(w, "picture", widget->getPictureName());
        if (!widget->getString().empty()) string(w, "text", widget->getString());
    } else if (const auto* sprite = dynamic_cast<const eng::Sprite*>(n)) {
        if (!sprite->getPictureName().empty()) string(w, "picture", sprite->getPictureName());
    }
    if (const auto* run = dynamic_cast<const GameLayer*>(n)) runState(w, *run);
    w.Key("children");
    w.StartArray();
    for (const eng::Node* child : n->getChildren()) node(w, child);
    w.EndArray();
    w.EndObject();
}

// Drawing order: children below zero, the node, then the others.
void visitDrawn(eng::Node* n, const std::string& name, eng::Widget** found) {
    if (!n->isVisible()) return;
    const auto& children = n->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) visitDrawn(children[i], name, found);
    if (n->getName() == name) {
        if (auto* widget = dynamic_cast<eng::Widget*>(n)) *found = widget;
    }
    for (; i < children.size(); ++i) visitDrawn(children[i], name, found);
}

}  // namespace

std::string dumpScene(const eng::Node* root, unsigned long frame) {
    if (!root) root = eng::Director::getInstance().getRunningScene();
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.SetIndent(' ', 1);
    w.StartObject();
    w.Key("frame");
    w.Uint64(frame);
    w.Key("scene");
    if (root) {
        node(w, root);
    } else {
        w.Null();
    }
    stats(w, root);
    // The settings store as the player meets it: saving, only read (this session's
    // progress is not kept), or holding values a full drive kept from the file.
    const eng::Settings& store = eng::Settings::getInstance();
    w.Key("store");
    w.StartObject();
    w.Key("open");
    w.Bool(store.isOpen());
    w.Key("readOnly");
    w.Bool(store.isReadOnly());
    w.Key("unsaved");
    w.StartArray();
    for (const std::string& key : store.unsavedKeys()) w.String(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
    w.EndArray();
    w.EndObject();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool writeSceneDump(const std::string& path, unsigned long frame, std::string* why) {
    const std::string text = dumpScene(nullptr, frame);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
    int error = ok ? 0 : errno;
    if (f && std::fclose(f) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok && why) *why = errnoText(error);
    return ok;
}

eng::Widget* findTopmostWidget(eng::Node* root, const std::string& name) {
    if (!root) return nullptr;
    eng::Widget* found = nullptr;
    visitDrawn(root, name, &found);
    return found;
}

eng::Vec2 worldCentre(const eng::Node* n) {
    const eng::Size size = n->getContentSize();
    return n->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
}
